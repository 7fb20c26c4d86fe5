// The two fuzz harnesses as plain functions, shared by the libFuzzer targets
// (built with clang) and by the replay test of the normal build (g++), so a
// corpus or regression file behaves the same in both.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace fuzzref {

// Polynomial texts whose exponent bound exceeds this are left out, so one
// input stays cheap to factor and to check.
inline constexpr uint32_t kMaxFuzzDegree = 64;
// Over GF(2) and GF(3) the parser harness may also take degree bounds from
// here to kLargeDegreeFrom + 31, past the schoolbook product's cutoff.
inline constexpr uint32_t kLargeDegreeFrom = 96;

// The fields an input can start in: small ones where factors are plentiful,
// the largest "--fft" takes for degree 64 (2801), and large ones.
inline constexpr uint32_t kFuzzPrimes[16] = {2,  3,  5,  7,   11,  13,   17,    19,
                                             23, 31, 97, 101, 257, 2801, 65521, 2147483647};

// Byte 0 picks the mode ("--fft", bit 0), the verbosity (bits 1-2; 3 means 2
// with the portable kernels instead of the vector ones), whether to
// start without a field (bit 3) and the starting prime (bits 4-7); the rest is the
// standard input of the program. Runs it through the program's input loop
// and the reference interpreter. Empty when they agree and every result line
// is a correct factorization; otherwise a description of the finding.
std::string run_commands_input(const uint8_t* data, std::size_t size);

// Byte 0 picks the prime (bits 0-3), the "--fft" limits (bit 4), the
// verbosity (bits 5-6) and the portable kernels (bit 7); byte 1 caps the
// degree bound (bits 0-6 mod 65, or with bit 7 over GF(2) and GF(3)
// kLargeDegreeFrom + bits 0-4); the rest, up to a NUL, is one polynomial text. Compares the program's parser with the
// reference reading, then factors an accepted text and checks the factors
// independently. Empty when all is well.
std::string run_parser_input(const uint8_t* data, std::size_t size);

// Byte 0 picks the prime (bits 0-3), a context built for a larger degree than
// the operands need (bit 4), operands of all coefficients p - 1 (bit 5), the
// portable kernels (bit 6) and the GF(2) engine against the general one
// (bit 7); byte 1 the operation; bytes 2-5
// two degrees below 2600; bytes 6-9 the seed of the operands. Runs one
// operation by its fast form and checks it against the plain form and the
// naive reference. Empty when all agree.
std::string run_arith_input(const uint8_t* data, std::size_t size);

// The known-factor target's header length and smallest degree.
inline constexpr std::size_t kKnownHeaderBytes = 6;
inline constexpr uint32_t kMinKnownDegree = 65;
// The largest degree written as a second text as well.
inline constexpr uint32_t kKnownSecondTextDegree = 2048;

// A product of known irreducible pieces of degree 1 to 32, of degree
// kMinKnownDegree to about 4300, written as one or two long texts and run
// through the program's input loop. Byte 0: the mode ("--fft", bit 0), the
// verbosity (bits 1-2; 3 means 2 with the portable kernels), the field class
// (bits 3-5, see known_pieces.hpp), the "gf" command on the first text's line
// (bit 6), a second text up to degree kKnownSecondTextDegree (bit 7). Byte 1
// picks the prime in its class; bytes 2 and 3 the text forms of the two texts
// (bits 0-5, see text_forms.hpp) and their coefficient padding (bits 6-7);
// byte 4 the degree to reach, kMinKnownDegree + b^4 / 10^6; byte 5 the
// leading coefficient (bits 0-3) and how far the first text's degree bound
// passes the degree (bits 4-7, k^3). Then three bytes per piece: degree - 1
// (bits 0-4) and how later copies vary (bits 5-7); the multiplicity (bits
// 0-3, through a table) and seed bits (4-7); the seed. The pieces cycle until
// the degree is reached. Empty when the program prints the known
// factorization and the expected messages.
std::string run_known_factors_input(const uint8_t* data, std::size_t size);

}  // namespace fuzzref

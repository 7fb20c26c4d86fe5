// The half-gcd of packed GF(2) polynomials: the matrix of Euclid's steps that
// halves the degree of a pair, found from the top halves of the operands by
// recursion, so that its cost is a few products rather than quadratic.
#pragma once
#include <cstddef>
#include <cstdint>

#include "gf2/gf2_euclid.hpp"
#include "gf2/gf2_kernel.hpp"

namespace kelbo {

// A 2x2 matrix of packed polynomials: entries e[i][j] of room cap words, len[i][j] of them in use.
struct Gf2PolyMatrix {
  uint64_t* e[2][2];
  std::size_t len[2][2];
  std::size_t cap;
};

// Room of each half-gcd matrix entry for an na-word first operand.
inline std::size_t gf2_half_gcd_entry_words(std::size_t na) { return na / 2 + 4; }

// Scratch words gf2_half_gcd needs for an na-word first operand (any kernel).
std::size_t gf2_half_gcd_scratch_words(std::size_t na);

// For deg a > deg b, a of na words with its top word nonzero, M entries of
// gf2_half_gcd_entry_words(na) room: M := the matrix of Euclid's steps taking
// (a, b) to consecutive remainders (a', b') = M (a, b) with deg a' >= ceil(deg a / 2)
// and (at most a few words short of it) deg b' < ceil(deg a / 2).
void gf2_half_gcd(Gf2PolyMatrix& M, const uint64_t* a, std::size_t na, const uint64_t* b, std::size_t nb,
                  uint64_t* scratch, const Gf2Kernel& k);

// Scratch words gf2_half_gcd_reduce needs for an na-word A (any kernel).
std::size_t gf2_half_gcd_reduce_scratch_words(std::size_t na);

// For deg A > deg B: (A, B) := (b', a' mod b') for (a', b') = M (A, B), M the
// half-gcd matrix; the results stay in A's and B's buffers.
void gf2_half_gcd_reduce(Gf2Operand& A, Gf2Operand& B, uint64_t* scratch, const Gf2Kernel& k);

}  // namespace kelbo

// Polynomials built as products of small irreducible pieces chosen from
// fuzz input bytes, so that their factorization is known before the program
// runs: the fields of every class the program treats apart, the pieces, their
// product and the result line it must print. Independent of the program.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "reference/factor_check.hpp"
#include "reference/naive.hpp"

namespace fuzzref {

// A prime below 2^32, by Miller-Rabin with the bases that are exact there.
bool is_prime32(uint64_t n);
// The largest prime <= n (2 <= n < 2^32) and the smallest prime >= n (n below
// the largest prime under 2^32).
uint64_t prime_at_or_below(uint64_t n);
uint64_t prime_at_or_above(uint64_t n);

// The field classes: the smallest fields, small and mid-sized ones, primes
// right below 2^31, the primes on both sides of the schoolbook product's
// switch to wide sums, on both sides of a switch in the number of transform
// primes, and the largest prime "--fft" accepts for a transform size with
// the first one it refuses.
enum class FieldClass : uint8_t { kTwo, kThree, kSmall, kMid, kNear2p31, kWideSum, kPrimeCount, kFftEdge };
inline constexpr int kFieldClasses = 8;

// The prime of class c picked by `pick` for a polynomial text whose degree
// bound is D (only kFftEdge depends on D).
uint64_t field_prime(FieldClass c, uint8_t pick, uint32_t D);

// The transform size "--fft" uses for degree bound D >= 1 and the largest
// prime it accepts there (p <= 44869, p^2 <= 2013265921 / N).
uint64_t fft_size(uint32_t D);
uint64_t fft_largest_prime(uint32_t D);

// One piece of the product: the degree (1 .. 32), multiplicity and seed of a
// monic irreducible factor, as read from the input.
struct PieceSpec {
  uint32_t degree = 1;
  uint32_t multiplicity = 1;
  uint8_t variant = 0;  // later copies: bit 0 reversed, bit 1 found afresh (degree <= 12)
  uint8_t seed = 0;
};

// The known factorization: lead times the product of factor^count, the
// factors distinct, monic and irreducible, in the result line's order.
struct KnownFactorization {
  uint64_t p = 0;
  uint64_t lead = 1;
  std::vector<factorcheck::Factor> factors;
  uint32_t degree = 0;
  naive::Poly poly;  // the expanded product, trimmed

  // The result line (newline included) the program must print.
  std::string result_line() const;
  // Degrees of the square-free parts by multiplicity, and for each
  // (multiplicity, degree) the number of factors, ascending.
  std::vector<std::pair<uint32_t, uint32_t>> part_degrees() const;
  std::vector<std::pair<uint32_t, std::pair<uint32_t, uint32_t>>> group_sizes() const;
};

// The pieces' degrees and multiplicities cycle through kinds (fresh copies
// in each round) until the degree reaches target; a multiplicity that would
// pass it by more than the piece's degree is lowered. A first copy is a monic
// irreducible found from its seed, a later copy the first under x -> u x + c,
// reversed or not (or found afresh, see PieceSpec). Equal pieces are merged.
// kinds must not be empty.
KnownFactorization build_known(uint64_t p, uint64_t lead, const std::vector<PieceSpec>& kinds, uint32_t target);

// The degrees and multiplicities only, to pick a field that depends on the
// degree: what build_known reaches with the same kinds and target.
uint32_t known_degree(const std::vector<PieceSpec>& kinds, uint32_t target);

}  // namespace fuzzref

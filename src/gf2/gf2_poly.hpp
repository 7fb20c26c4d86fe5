// Packed polynomials over GF(2): a polynomial is a span of 64-bit words, bit i
// of word j the coefficient of x^(64j+i). Spans may carry zero top words; the
// unused bits of a top word are zero on input and output.
#pragma once
#include <cstddef>
#include <cstdint>

namespace kelbo {

// Words of a polynomial of degree d.
inline constexpr std::size_t gf2_words_of_degree(std::size_t d) { return d / 64 + 1; }

// Words that hold `bits` coefficients (x^0 .. x^(bits-1)).
inline constexpr std::size_t gf2_words_of_bits(std::size_t bits) { return (bits + 63) / 64; }

// Words up to and including the top nonzero one (0 for the zero polynomial).
inline std::size_t gf2_trim(const uint64_t* a, std::size_t n) {
  while (n > 0 && a[n - 1] == 0) --n;
  return n;
}

// Index of the top set bit of a, -1 for the zero polynomial.
inline int64_t gf2_degree(const uint64_t* a, std::size_t n) {
  n = gf2_trim(a, n);
  if (n == 0) return -1;
  return static_cast<int64_t>(64 * (n - 1)) + 63 - __builtin_clzll(a[n - 1]);
}

// z := 0 on n words.
inline void gf2_zero(uint64_t* z, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) z[i] = 0;
}

// z := a on n words; z may equal a or lie below it.
inline void gf2_copy(uint64_t* z, const uint64_t* a, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) z[i] = a[i];
}

// z := z + a on n words; z may equal a.
inline void gf2_add_to(uint64_t* z, const uint64_t* a, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) z[i] ^= a[i];
}

// Mask of the low `bits` % 64 bits of a top word (all ones when bits is a
// multiple of 64).
inline uint64_t gf2_top_mask(std::size_t bits) {
  return bits % 64 == 0 ? ~uint64_t{0} : (uint64_t{1} << (bits % 64)) - 1;
}

}  // namespace kelbo

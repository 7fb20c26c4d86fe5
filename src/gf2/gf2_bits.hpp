// Bit ranges of packed GF(2) polynomials: windows, shifted adds, reversal.
#pragma once
#include <cstddef>
#include <cstdint>

namespace kelbo {

// The word of a's bits start .. start + 63 (bits past n words read as zero).
inline uint64_t gf2_window(const uint64_t* a, std::size_t n, std::size_t start) {
  const std::size_t w = start / 64, r = start % 64;
  const uint64_t lo = w < n ? a[w] : 0;
  if (r == 0) return lo;
  const uint64_t hi = w + 1 < n ? a[w + 1] : 0;
  return (lo >> r) | (hi << (64 - r));
}

// z := floor(a / x^start) mod x^count; z gets ceil(count / 64) words and may equal a.
void gf2_extract(uint64_t* z, const uint64_t* a, std::size_t n, std::size_t start, std::size_t count);

// z := z + x^s b on z's nz words; the bits of x^s b past them must be zero.
void gf2_add_shifted(uint64_t* z, std::size_t nz, const uint64_t* b, std::size_t nb, std::size_t s);

// z := x^(count-1) a(1/x) for deg a < count; z gets ceil(count / 64) words, disjoint from a.
void gf2_reverse(uint64_t* z, const uint64_t* a, std::size_t count);

}  // namespace kelbo

// The baby-step combinations of a modular composition as one matrix product:
// row r of the result is sum_j A[r][j] * B[j], the linear combination of the
// table rows B[j] (the powers of the inner polynomial) with the coefficients
// of one group of the outer polynomial. Products are summed in 64 bits and
// reduced once per entry.
//
// The table is kept in strips of comp_strip columns: strip s holds columns
// 16s .. 16s + 15 of rows 0 .. m-1, one row after the other, so a kernel
// reads a strip as one run of memory, in cache for every row of A it combines,
// whatever the stride of the table's rows would have been. Within a row of a
// strip, columns c and c + 8 share a 64-bit word (c in the low half), so the
// even and the odd 32-bit words of a vector are columns 0..7 and 8..15 in
// order, ready for 64-bit lanes. Columns past n are zero.
//
// Where p < 2^16 the table's words are 16 bits in the same order
// (comp_rows16): half the bytes, so a table of twice the rows takes the same
// memory and a combination reads half as much of it from memory. The kernels
// widen a strip row to 32-bit words as they load it.
#pragma once
#include <cstdint>

#include "kernels/field.hpp"
#include "kernels/gfp_kernels.hpp"

namespace kelbo {

inline constexpr uint32_t comp_strip = 16;

// Columns of a table of rows of n coefficients, n rounded up to whole strips.
inline constexpr uint64_t comp_padded(uint32_t n) { return (uint64_t{n} + comp_strip - 1) / comp_strip * comp_strip; }
inline constexpr uint64_t comp_table_words(uint32_t m, uint32_t n) { return uint64_t{m} * comp_padded(n); }

// Where column c of row j of a table of m rows sits, in a table of either
// width.
inline constexpr uint64_t comp_table_index(uint32_t m, uint32_t j, uint32_t c) {
  const uint32_t s = c / comp_strip, i = c % comp_strip;
  return (uint64_t{s} * m + j) * comp_strip + (i < 8 ? 2 * i : 2 * (i - 8) + 1);
}

// True when the field's residues fit the table's 16-bit words.
inline constexpr bool comp_rows16(uint32_t p) { return p <= 0xFFFF; }
inline bool comp_rows16(const Field& F) { return comp_rows16(F.p); }

// Bytes of a table of m rows of n columns over GF(p).
inline constexpr uint64_t comp_table_bytes(uint32_t p, uint32_t m, uint32_t n) {
  return comp_table_words(m, n) * (comp_rows16(p) ? sizeof(uint16_t) : sizeof(uint32_t));
}

// Row j of the table B of m rows of n columns := row[0 .. len), zero after.
// Word is uint32_t, or uint16_t for a field comp_rows16 takes.
template <class Word>
inline void comp_table_put_row(Word* B, uint32_t m, uint32_t n, uint32_t j, const uint32_t* row, uint32_t len) {
  const uint32_t padded = static_cast<uint32_t>(comp_padded(n));
  for (uint32_t c = 0; c < padded; ++c) B[comp_table_index(m, j, c)] = static_cast<Word>(c < len ? row[c] : 0);
}

// row[0 .. n) := row j of the table B.
template <class Word>
inline void comp_table_get_row(uint32_t* row, const Word* B, uint32_t m, uint32_t n, uint32_t j) {
  for (uint32_t c = 0; c < n; ++c) row[c] = B[comp_table_index(m, j, c)];
}

// C[r * comp_padded(n) + c] := sum_{j < k} A[r * k + j] * B(j, c) mod p for
// r < rows, c < comp_padded(n), B a table of m >= k >= 1 rows of n columns
// (the first k rows take part). The columns past n come out 0. C overlaps
// neither A nor B. By K's kernel, or the portable sums; the second form takes
// a table of 16-bit words (comp_rows16).
void comp_combine(const Field& F, const GfpKernels& K, uint32_t* C, const uint32_t* A, uint32_t rows, uint32_t k,
                  const uint32_t* B, uint32_t m, uint32_t n);
void comp_combine(const Field& F, const GfpKernels& K, uint32_t* C, const uint32_t* A, uint32_t rows, uint32_t k,
                  const uint16_t* B, uint32_t m, uint32_t n);

#if defined(__x86_64__)
// The same on AVX2 lanes, and on AVX-512 lanes with 52-bit multiply-adds:
// the kernels of the GfpKernels lines of processors that have them.
void comp_combine_avx2(const Field& F, uint32_t* C, const uint32_t* A, uint32_t rows, uint32_t k, const uint32_t* B,
                       uint32_t m, uint32_t n);
void comp_combine_avx512(const Field& F, uint32_t* C, const uint32_t* A, uint32_t rows, uint32_t k,
                         const uint32_t* B, uint32_t m, uint32_t n);
void comp_combine16_avx2(const Field& F, uint32_t* C, const uint32_t* A, uint32_t rows, uint32_t k,
                         const uint16_t* B, uint32_t m, uint32_t n);
void comp_combine16_avx512(const Field& F, uint32_t* C, const uint32_t* A, uint32_t rows, uint32_t k,
                           const uint16_t* B, uint32_t m, uint32_t n);
#endif

// True when a sum of k products of residues can pass 64 bits.
inline bool comp_combine_wide(const Field& F, uint32_t k) {
  const uint64_t top = static_cast<uint64_t>(F.p - 1) * (F.p - 1);
  return top != 0 && k > ~uint64_t{0} / top;
}

// True when K's kernel sums each product in two halves: wide sums
// everywhere, and on AVX-512 lanes (large_in_halves) every product of 52
// bits or more.
inline constexpr uint32_t comp_combine_low_prime_max = uint32_t{1} << 26;
inline bool comp_combine_halves_by(const Field& F, bool large_in_halves, uint32_t k) {
  return comp_combine_wide(F, k) || (large_in_halves && F.p > comp_combine_low_prime_max);
}
inline bool comp_combine_halves(const Field& F, const GfpKernels& K, uint32_t k) {
  return comp_combine_halves_by(F, K.combine_halves_large_primes, k);
}

// Groups of the outer polynomial combined at a time against the whole table
// before Horner's rule takes them: each batch reads the table from memory
// once, so more groups read it fewer times, at comp_padded(n) words of
// scratch each (kelbo_bench_arith, BM_ComposeKept).
inline constexpr uint32_t comp_batch_groups_max = 32, comp_batch_groups_min = 4;
inline constexpr uint64_t comp_batch_words_max = uint64_t{1} << 19;
inline constexpr uint32_t comp_batch_groups(uint32_t n) {
  const uint64_t fit = comp_batch_words_max / comp_padded(n);
  return fit < comp_batch_groups_min ? comp_batch_groups_min
                                     : fit > comp_batch_groups_max ? comp_batch_groups_max : static_cast<uint32_t>(fit);
}
// Words of a batch's combinations, for any n <= D.
inline constexpr uint64_t comp_batch_words(uint32_t D) {
  const uint64_t padded = comp_padded(D), low = comp_batch_groups_min * padded;
  const uint64_t bound = low > comp_batch_words_max ? low : comp_batch_words_max;
  return bound < comp_batch_groups_max * padded ? bound : comp_batch_groups_max * padded;
}

}  // namespace kelbo

// Rows of products added into 64-bit sums on AVX2 lanes, shared by the short
// products (mul_rows_avx2.cpp) and the remainders by a table of powers
// (rem_table_avx2.cpp). Included only inside #if defined(__x86_64__).
#pragma once
#include <immintrin.h>

#include <cstdint>

#include "kernels/field.hpp"

namespace kelbo::row_sums {

__attribute__((target("avx2"))) inline __m256i widen(const uint32_t* p) {
  return _mm256_cvtepu32_epi64(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
}

// lo[0 .. 4w) += c * x[0 .. 4w) (and, wide, the high halves into hi); x holds
// 4w words.
template <bool wide>
__attribute__((target("avx2"))) inline void add_row(uint64_t* lo, uint64_t* hi, uint64_t c, const uint32_t* x,
                                                     uint32_t w) {
  const __m256i cv = _mm256_set1_epi64x(static_cast<long long>(c));
  const __m256i low_half = _mm256_set1_epi64x(0xFFFFFFFF);
  for (uint32_t v = 0; v < w; ++v) {
    const __m256i t = _mm256_mul_epu32(cv, widen(x + 4 * v));
    __m256i* l = reinterpret_cast<__m256i*>(lo + 4 * v);
    if constexpr (wide) {
      __m256i* h = reinterpret_cast<__m256i*>(hi + 4 * v);
      _mm256_storeu_si256(l, _mm256_add_epi64(_mm256_loadu_si256(l), _mm256_and_si256(t, low_half)));
      _mm256_storeu_si256(h, _mm256_add_epi64(_mm256_loadu_si256(h), _mm256_srli_epi64(t, 32)));
    } else {
      _mm256_storeu_si256(l, _mm256_add_epi64(_mm256_loadu_si256(l), t));
    }
  }
}

// One sum reduced modulo p; wide, hi holds the high halves: (hi mod p) 2^32 +
// lo stays below 2^64.
template <bool wide>
inline uint32_t reduce(const Field& F, uint64_t lo, uint64_t hi) {
  if constexpr (wide) return field_reduce(F, (static_cast<uint64_t>(field_reduce(F, hi)) << 32) + lo);
  return field_reduce(F, lo);
}

}  // namespace kelbo::row_sums

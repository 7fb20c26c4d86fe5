// Eight 32-bit lanes of the word arithmetic in transform_arith.hpp, for the
// AVX2 kernels only (every function is compiled for AVX2 and called only
// after the processor was found to have it).
#pragma once
#if defined(__x86_64__)
#include <immintrin.h>

#include <cstdint>

#define TF_AVX2 __attribute__((target("avx2")))

namespace kelbo {
namespace tf_lanes {

using V = __m256i;

TF_AVX2 inline V load(const uint32_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
TF_AVX2 inline void store(uint32_t* p, V v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v); }
TF_AVX2 inline V splat(uint32_t x) { return _mm256_set1_epi32(static_cast<int>(x)); }
TF_AVX2 inline V add(V a, V b) { return _mm256_add_epi32(a, b); }
TF_AVX2 inline V sub(V a, V b) { return _mm256_sub_epi32(a, b); }

// tf_fold: min(x, x - m) as unsigned, since x - m wraps above x exactly when x < m.
TF_AVX2 inline V fold(V x, V m) { return _mm256_min_epu32(x, sub(x, m)); }

// The high words of the lane products x * c, with c_odd holding the
// multipliers of the odd lanes in the low halves of its 64-bit lanes.
TF_AVX2 inline V mul_high(V x, V c, V c_odd) {
  const V even = _mm256_srli_epi64(_mm256_mul_epu32(x, c), 32);
  const V odd = _mm256_mul_epu32(_mm256_srli_epi64(x, 32), c_odd);
  return _mm256_blend_epi32(even, odd, 0xAA);
}

// tf_shoup lane by lane; ws_odd as in mul_high (ws itself when all lanes agree).
TF_AVX2 inline V shoup(V x, V w, V ws, V ws_odd, V m) {
  return sub(_mm256_mullo_epi32(x, w), _mm256_mullo_epi32(mul_high(x, ws, ws_odd), m));
}

}  // namespace tf_lanes
}  // namespace kelbo

#endif  // __x86_64__

// Sixteen 32-bit lanes of the word arithmetic in transform_arith.hpp, and
// eight 64-bit lanes of the wide arithmetic in transform_wide_arith.hpp, for
// the AVX-512 kernels only (every function is compiled for AVX-512 and called
// only after the processor was found to have it).
#pragma once
#if defined(__x86_64__)
// GCC 12 makes the undefined operands of its AVX-512 intrinsics from
// themselves, which -W(maybe-)uninitialized reports wherever they are
// inlined.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"
#endif
#include <immintrin.h>
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

#include <cstdint>

#define TF_AVX512 __attribute__((target("avx2,avx512f,avx512ifma")))

namespace kelbo {
namespace tf_lanes512 {

using V = __m512i;

TF_AVX512 inline V load(const void* p) { return _mm512_loadu_si512(p); }
TF_AVX512 inline void store(void* p, V v) { _mm512_storeu_si512(p, v); }
TF_AVX512 inline V zero() { return _mm512_setzero_si512(); }

// Narrow words, 16 lanes.
namespace narrow {
TF_AVX512 inline V splat(uint32_t x) { return _mm512_set1_epi32(static_cast<int>(x)); }
TF_AVX512 inline V add(V a, V b) { return _mm512_add_epi32(a, b); }
TF_AVX512 inline V sub(V a, V b) { return _mm512_sub_epi32(a, b); }
// tf_fold: min(x, x - m) as unsigned, since x - m wraps above x exactly when x < m.
TF_AVX512 inline V fold(V x, V m) { return _mm512_min_epu32(x, sub(x, m)); }

// The high words of the lane products x * c, with c_odd holding the
// multipliers of the odd lanes in the low halves of its 64-bit lanes: the
// even lanes take the high half of the even products, swapped down.
TF_AVX512 inline V mul_high(V x, V c, V c_odd) {
  const V even = _mm512_mul_epu32(x, c);
  const V odd = _mm512_mul_epu32(_mm512_srli_epi64(x, 32), c_odd);
  return _mm512_mask_shuffle_epi32(odd, 0x5555, even, _MM_PERM_CDAB);
}

// tf_shoup lane by lane; ws_odd as in mul_high (ws itself when lanes 2i and
// 2i + 1 share their twiddle).
TF_AVX512 inline V shoup(V x, V w, V ws, V ws_odd, V m) {
  return sub(_mm512_mullo_epi32(x, w), _mm512_mullo_epi32(mul_high(x, ws, ws_odd), m));
}
}  // namespace narrow

// Wide words, 8 lanes of 52-bit multiply-adds.
namespace wide {
TF_AVX512 inline V splat(uint64_t x) { return _mm512_set1_epi64(static_cast<long long>(x)); }
TF_AVX512 inline V add(V a, V b) { return _mm512_add_epi64(a, b); }
TF_AVX512 inline V sub(V a, V b) { return _mm512_sub_epi64(a, b); }
TF_AVX512 inline V fold(V x, V m) { return _mm512_min_epu64(x, sub(x, m)); }
TF_AVX512 inline V lo52(V acc, V x, V y) { return _mm512_madd52lo_epu64(acc, x, y); }
TF_AVX512 inline V hi52(V acc, V x, V y) { return _mm512_madd52hi_epu64(acc, x, y); }

// tf_shoup lane by lane: minus_m = 2^52 - m, so that the low 52 bits of
// x w + qhat (2^52 - m) are those of x w - qhat m; mask52 = 2^52 - 1.
TF_AVX512 inline V shoup(V x, V w, V ws, V minus_m, V mask52) {
  const V qhat = hi52(zero(), x, ws);
  return _mm512_and_si512(lo52(lo52(zero(), x, w), qhat, minus_m), mask52);
}
}  // namespace wide

}  // namespace tf_lanes512
}  // namespace kelbo

#endif  // __x86_64__

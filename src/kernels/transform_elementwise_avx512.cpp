// The element-wise AVX-512 kernels of narrow primes: the Montgomery pointwise
// product and Garner's recombination, sixteen lanes of the steps of
// transform_arith.hpp and transform_crt.cpp.
#if defined(__x86_64__)
#include "kernels/transform_arith.hpp"
#include "kernels/transform_kernels.hpp"
#include "kernels/transform_lanes_avx512.hpp"

namespace kelbo {

using namespace tf_lanes512;
using namespace tf_lanes512::narrow;

// z may be x or y itself, since each step loads both operands before it stores. Products must stay
// below 2^32 q for the result to lie strictly between 0 and 2q; it is not folded below q.
TF_AVX512 void tf_pointwise_avx512(const TransformPrime& P, uint64_t n, uint32_t* z, const uint32_t* x,
                                   const uint32_t* y) {
  const V q = splat(P.q), qi = splat(P.q_inverse);
  uint64_t i = 0;
  for (; i + 16 <= n; i += 16) {
    const V a = load(x + i), b = load(y + i);
    // Even lanes in the 64-bit halves as they are, odd lanes shifted down.
    const V pe = _mm512_mul_epu32(a, b);
    const V po = _mm512_mul_epu32(_mm512_srli_epi64(a, 32), _mm512_srli_epi64(b, 32));
    // _mm512_mul_epu32 reads just the low word of each half, so the inner product acts mod 2^32
    // without a mask.
    const V me = _mm512_mul_epu32(_mm512_mul_epu32(pe, qi), q);
    const V mo = _mm512_mul_epu32(_mm512_mul_epu32(po, qi), q);
    // The low words agree, so the 64-bit difference is the high words' one.
    const V de = _mm512_srli_epi64(_mm512_sub_epi64(pe, me), 32);
    const V dd = _mm512_sub_epi64(po, mo);
    // Odd lanes come from dd, whose differences already sit in the high words. Adding q lifts a
    // negative difference by wrapping: high words 5 and 9 with q = 17 give 2^32 - 4, then 13.
    store(z + i, add(_mm512_mask_blend_epi32(0xAAAA, de, dd), q));
  }
  for (; i < n; ++i) z[i] = tf_mont(x[i], y[i], P.q, P.q_inverse);
}

TF_AVX512 void tf_crt_avx512(const TransformSet& set, uint32_t k, uint64_t N, const uint32_t* u, uint32_t* z,
                             uint64_t lo, uint64_t hi) {
  const TfCrtScale s = tf_crt_scale(set, k, N);
  const V p = splat(set.p), q1 = splat(set.prime[0].q), q2 = splat(set.prime[1].q), q3 = splat(set.prime[2].q);
  const V q2x2 = add(q2, q2), q3x2 = add(q3, q3);
  // Constants past k are the zeros tf_crt_scale leaves; the branches below keep them unused.
  const V c1 = splat(s.c[0]), c1s = splat(s.cs[0]), c2 = splat(s.c[1]), c2s = splat(s.cs[1]);
  const V c3 = splat(s.c[2]), c3s = splat(s.cs[2]);
  const V one = splat(1), one_s = splat(set.one_shoup);
  const V e1 = splat(set.q1_mod_p), e1s = splat(set.q1_mod_p_shoup);
  const V e2 = splat(set.q12_mod_p), e2s = splat(set.q12_mod_p_shoup);
  const V d21 = splat(set.q1_inv_q2), d21s = splat(set.q1_inv_q2_shoup);
  const V d31 = splat(set.q12_inv_q3), d31s = splat(set.q12_inv_q3_shoup);
  const V d32 = splat(set.q2_inv_q3), d32s = splat(set.q2_inv_q3_shoup);
  uint64_t i = lo;
  for (; i + 16 <= hi; i += 16) {
    const V x1 = fold(shoup(load(u + i), c1, c1s, c1s, q1), q1);
    // x1 is below q1 but may exceed p, so a product by one reduces it.
    V r = fold(shoup(x1, one, one_s, one_s, p), p);
    if (k >= 2) {
      const V a2 = shoup(load(u + N + i), c2, c2s, c2s, q2);
      const V b2 = shoup(x1, d21, d21s, d21s, q2);
      // Adding 2 q2 keeps the difference positive; with q2 = 17, a2 = 30, b2 = 3 the sum 61 folds
      // to 27, then 10.
      const V t2 = fold(fold(sub(add(a2, q2x2), b2), q2x2), q2);
      r = fold(add(r, fold(shoup(t2, e1, e1s, e1s, p), p)), p);
      if (k == 3) {
        const V a3 = shoup(load(u + 2 * N + i), c3, c3s, c3s, q3);
        // Two terms below 2 q3 each, so one fold brings the sum below 2 q3 again.
        const V b3 = fold(add(shoup(x1, d31, d31s, d31s, q3), shoup(t2, d32, d32s, d32s, q3)), q3x2);
        const V t3 = fold(fold(sub(add(a3, q3x2), b3), q3x2), q3);
        r = fold(add(r, fold(shoup(t3, e2, e2s, e2s, p), p)), p);
      }
    }
    store(z + (i - lo), r);
  }
  // u stays unshifted because i is absolute, while z counts from lo: lo = 100, hi = 140 leaves 132
  // to 139 for z + 32.
  if (i < hi) tf_crt_avx2(set, k, N, u, z + (i - lo), i, hi);
}

}  // namespace kelbo

#endif  // __x86_64__

// The element-wise AVX-512 IFMA kernels of wide sets: the Montgomery
// pointwise product of the wide prime and Garner's recombination, eight lanes
// of the steps of transform_wide_arith.hpp and transform_wide_crt.cpp.
#if defined(__x86_64__)
#include "kernels/transform_kernels.hpp"
#include "kernels/transform_lanes_avx512.hpp"
#include "kernels/transform_wide_arith.hpp"

namespace kelbo {

using namespace tf_lanes512;
using namespace tf_lanes512::wide;

// Takes words below 2q and returns x y 2^-52 mod q in (0, 2q), unfolded. Each step loads both
// inputs before storing, so z may be x or y itself; the last n mod 8 words go through tf_mont.
TF_AVX512 void tf_pointwise_ifma(const TransformWidePrime& P, uint64_t n, uint64_t* z, const uint64_t* x,
                                 const uint64_t* y) {
  const V q = splat(P.q), qi = splat(P.q_inverse);
  uint64_t i = 0;
  for (; i + 8 <= n; i += 8) {
    const V a = load(x + i), b = load(y + i);
    const V m = lo52(zero(), lo52(zero(), a, b), qi);
    // The accumulator starts at q, so q + hi52(a b) - hi52(m q) stays positive in an unsigned
    // lane.
    store(z + i, sub(hi52(q, a, b), hi52(zero(), m, q)));
  }
  for (; i < n; ++i) z[i] = tf_mont(x[i], y[i], P.q, P.q_inverse);
}

namespace {

// A constant k mod m in lanes: acc + x k mod m, up to acc + 2m, for
// acc + 2m < 2^52 (add_times of transform_wide_crt.cpp).
struct Reducer {
  V w, ws, minus_m, m;
};
// The multiply-add can only add, so qhat m is subtracted by adding qhat (2^52 - m), equal modulo
// 2^52.
TF_AVX512 inline Reducer reducer(const WideConstant& k, uint64_t m) {
  return {splat(k.w), splat(k.ws), splat((uint64_t{1} << 52) - m), splat(m)};
}
// Sums carry past bit 52 of the 64-bit lane, and the mask drops that excess. With m = 7, w = 3, x
// = 5: qhat = 2, 15 + (2^52 - 14) = 2^52 + 1, masked to 1.
TF_AVX512 inline V add_times(V acc, V x, const Reducer& r, V mask52) {
  const V qhat = hi52(zero(), x, r.ws);
  return _mm512_and_si512(lo52(lo52(acc, x, r.w), qhat, r.minus_m), mask52);
}

TF_AVX512 inline V load_narrow(const uint32_t* p) {
  return _mm512_cvtepu32_epi64(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)));
}

}  // namespace

TF_AVX512 void tf_wide_crt_ifma(const TransformSet& set, uint32_t k, uint64_t N, const uint64_t* u1,
                                const uint32_t* u2, const uint32_t* u3, uint32_t* z, uint64_t lo, uint64_t hi) {
  const TfWideCrtScale s = tf_wide_crt_scale(set, k, N);
  const uint64_t p = set.p, q2 = set.prime[0].q, q3 = set.prime[1].q;
  const V mask52 = splat(tf_low52), q2x2 = splat(2 * q2), q3x2 = splat(2 * q3), q3x4 = splat(4 * q3);
  const V px2 = splat(2 * p), px4 = splat(4 * p);
  const Reducer c1 = reducer(s.c[0], set.wide.q), c2 = reducer(s.c[1], q2), c3 = reducer(s.c[2], q3);
  const Reducer d21 = reducer(set.wide_q1_inv_q2, q2), d31 = reducer(set.wide_q12_inv_q3, q3);
  const Reducer d32 = reducer(set.wide_q2_inv_q3, q3);
  const Reducer one = reducer(set.wide_one_mod_p, p), e1 = reducer(set.wide_q1_mod_p, p);
  const Reducer e2 = reducer(set.wide_q12_mod_p, p);
  uint64_t i = lo;
  for (; i + 8 <= hi; i += 8) {
    // x1 must be fully reduced: it enters the later moduli as an integer, not as a class mod q1.
    const V x1 = fold(add_times(zero(), load(u1 + i), c1, mask52), c1.m);
    V c = add_times(zero(), x1, one, mask52);
    if (k >= 2) {
      V t2 = add_times(add_times(zero(), load_narrow(u2 + i), c2, mask52), x1, d21, mask52);
      t2 = fold(fold(t2, q2x2), c2.m);
      c = add_times(c, t2, e1, mask52);
      if (k == 3) {
        V t3 = add_times(add_times(add_times(zero(), load_narrow(u3 + i), c3, mask52), x1, d31, mask52), t2, d32,
                         mask52);
        // Three products leave t3 below 6 q3: 5.5 q3 folds to 1.5 q3, stays, then becomes 0.5 q3.
        t3 = fold(fold(fold(t3, q3x4), q3x2), c3.m);
        c = fold(add_times(c, t3, e2, mask52), px4);
      }
      c = fold(c, px2);
    }
    // z is indexed from lo, u1 to u3 from 0. The folded value is below p < 2^31, so narrowing
    // loses nothing.
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(z + (i - lo)), _mm512_cvtepi64_epi32(fold(c, one.m)));
  }
  // With lo = 8 and hi = 27, the tail starts at i = 24 and writes z[16] to z[18].
  if (i < hi) tf_wide_crt_portable(set, k, N, u1, u2, u3, z + (i - lo), i, hi);
}

}  // namespace kelbo

#endif  // __x86_64__

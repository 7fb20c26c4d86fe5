// The element-wise AVX-512 IFMA kernels of wide sets: the Montgomery
// pointwise product of the wide prime and Garner's recombination, eight lanes
// of the steps of transform_wide_arith.hpp and transform_wide_crt.cpp.
#if defined(__x86_64__)
#include "fft/transform_kernels.hpp"
#include "fft/transform_lanes_avx512.hpp"
#include "fft/transform_wide_arith.hpp"

namespace kelbo {

using namespace tf_lanes512;
using namespace tf_lanes512::wide;

// m is chosen so that m q and a b agree in their low 52 bits; the difference of the high halves is
// then the exact quotient, and the added q keeps it from going negative. The same steps in radix
// 16 with q = 7 and inverse 7: a = 3, b = 5 give m = 9 and 7 + 0 - 3 = 4, and 4 * 16 = 64 is 15
// mod 7.
TF_AVX512 void tf_pointwise_ifma(const TransformWidePrime& P, uint64_t n, uint64_t* z, const uint64_t* x,
                                 const uint64_t* y) {
  const V q = splat(P.q), qi = splat(P.q_inverse);
  uint64_t i = 0;
  for (; i + 8 <= n; i += 8) {
    const V a = load(x + i), b = load(y + i);
    const V m = lo52(zero(), lo52(zero(), a, b), qi);
    store(z + i, sub(hi52(q, a, b), hi52(zero(), m, q)));
  }
  for (; i < n; ++i) z[i] = tf_mont(x[i], y[i], P.q, P.q_inverse);
}

namespace {

// tf_shoup by the constant k mod m, then folded below m.
struct Reducer {
  V w, ws, minus_m, m;
};
TF_AVX512 inline Reducer reducer(const WideConstant& k, uint64_t m) {
  // 2^52 - m stands for -m modulo 2^52, so a multiply-add can subtract a multiple of m.
  return {splat(k.w), splat(k.ws), splat((uint64_t{1} << 52) - m), splat(m)};
}
// The result is not yet folded; callers fold it themselves, after combining two such results where
// they can.
TF_AVX512 inline V times(V x, const Reducer& r, V mask52) { return shoup(x, r.w, r.ws, r.minus_m, mask52); }

}  // namespace

TF_AVX512 inline V load_narrow(const uint32_t* p) {
  return _mm512_cvtepu32_epi64(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)));
}

TF_AVX512 void tf_wide_crt_ifma(const TransformSet& set, uint32_t k, uint64_t N, const uint64_t* u1,
                                const uint32_t* u2, const uint32_t* u3, uint32_t* z, uint64_t lo, uint64_t hi) {
  const TfWideCrtScale s = tf_wide_crt_scale(set, k, N);
  const uint64_t q2 = set.prime[0].q, q3 = set.prime[1].q;
  const V mask52 = splat(tf_low52), q2x2 = splat(2 * q2), q3x2 = splat(2 * q3);
  const Reducer c1 = reducer(s.c[0], set.wide.q), c2 = reducer(s.c[1], q2), c3 = reducer(s.c[2], q3);
  const Reducer d21 = reducer(set.wide_q1_inv_q2, q2), d31 = reducer(set.wide_q12_inv_q3, q3);
  const Reducer d32 = reducer(set.wide_q2_inv_q3, q3);
  const Reducer one = reducer(set.wide_one_mod_p, set.p), e1 = reducer(set.wide_q1_mod_p, set.p);
  const Reducer e2 = reducer(set.wide_q12_mod_p, set.p);
  uint64_t i = lo;
  for (; i + 8 <= hi; i += 8) {
    const V x1 = fold(times(load(u1 + i), c1, mask52), c1.m);
    V r = fold(times(x1, one, mask52), one.m);
    if (k >= 2) {
      const V a2 = times(load_narrow(u2 + i), c2, mask52);
      const V b2 = times(x1, d21, mask52);
      // Adding 2 q2 first keeps the unsigned difference from wrapping; the two folds then bring it
      // from below 4 q2 to below q2. With q2 = 7, a2 = 12 and b2 = 1: 25, then 11, then 4.
      const V t2 = fold(fold(sub(add(a2, q2x2), b2), q2x2), c2.m);
      // Both terms are below p, so their sum is below 2p and one fold is enough.
      r = fold(add(r, fold(times(t2, e1, mask52), e1.m)), e1.m);
      if (k == 3) {
        const V a3 = times(load_narrow(u3 + i), c3, mask52);
        // Two unfolded products add up to less than 4 q3; the fold brings b3 below 2 q3, which the
        // next subtraction relies on.
        const V b3 = fold(add(times(x1, d31, mask52), times(t2, d32, mask52)), q3x2);
        const V t3 = fold(fold(sub(add(a3, q3x2), b3), q3x2), c3.m);
        r = fold(add(r, fold(times(t3, e2, mask52), e2.m)), e2.m);
      }
    }
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(z + (i - lo)), _mm512_cvtepi64_epi32(r));
  }
  if (i < hi) tf_wide_crt_portable(set, k, N, u1, u2, u3, z + (i - lo), i, hi);
}

}  // namespace kelbo

#endif  // __x86_64__

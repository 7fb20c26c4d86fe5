// The AVX2 kernels of narrow primes: eight lanes of the steps in
// transform_arith.hpp, so every word equals the portable one. The traversal
// (transform_traversal.hpp) goes two levels at a time (radix 4) above blocks
// of sixteen words, whose last four levels run here in two registers, four
// blocks side by side; depth first above 4096 words. Families of fewer than
// sixteen words go to the portable form.
#if defined(__x86_64__)
#include "kernels/transform_arith.hpp"
#include "kernels/transform_kernels.hpp"
#include "kernels/transform_lanes_avx2.hpp"

#define TF_TARGET TF_AVX2
#include "kernels/transform_traversal.hpp"

namespace kelbo {
namespace {

using tf_traverse::ct;
using tf_traverse::ct_unit;
using tf_traverse::gs;
using tf_traverse::gs_unit;

// Eight lanes of narrow words.
struct Avx2Lanes {
  using W = uint32_t;
  using V = tf_lanes::V;
  using Prime = TransformPrime;
  static constexpr uint64_t step = 8, base = 16, least = 16, in_cache = 4096;
  // A product in three steps: fused, AVX2 products of degree 10^5 took 1.03
  // to 1.05 times as long (kelbo_bench_transform, BM_TransformMul).
  static constexpr bool fused = false;

  struct Consts {
    V q, q2;
  };
  // A twiddle broadcast, and one per lane with the companions of the odd
  // lanes apart (tf_lanes::mul_high).
  struct Tw {
    V w, ws;
  };
  struct LaneTw {
    V w, ws, ws_odd;
  };

  TF_AVX2 static Consts consts(const Prime& P) { return {tf_lanes::splat(P.q), tf_lanes::splat(2 * P.q)}; }
  TF_AVX2 static Tw twiddle(const W* w, const W* ws, uint64_t at) {
    return {tf_lanes::splat(w[at]), tf_lanes::splat(ws[at])};
  }
  TF_AVX2 static Tw no_twiddle() { return {zero(), zero()}; }

  TF_AVX2 static V load(const W* p) { return tf_lanes::load(p); }
  TF_AVX2 static void store(W* p, V v) { tf_lanes::store(p, v); }
  TF_AVX2 static V zero() { return _mm256_setzero_si256(); }
  TF_AVX2 static V add(V a, V b) { return tf_lanes::add(a, b); }
  TF_AVX2 static V sub(V a, V b) { return tf_lanes::sub(a, b); }
  TF_AVX2 static V fold(V x, V m) { return tf_lanes::fold(x, m); }
  TF_AVX2 static V mul(V x, const Tw& s, const Consts& c) { return tf_lanes::shoup(x, s.w, s.ws, s.ws, c.q); }
  TF_AVX2 static V mul(V x, const LaneTw& s, const Consts& c) { return tf_lanes::shoup(x, s.w, s.ws, s.ws_odd, c.q); }

  TF_AVX2 static V convert(const uint32_t* a, const Tw& r, const Consts& c) { return mul(load(a), r, c); }
  TF_AVX2 static V operand(const Prime& P, const uint32_t* a, uint64_t la, uint64_t j, const Consts& c) {
    const Tw r = twiddle(&P.r, &P.r_shoup, 0);
    if (j + step <= la) return convert(a + j, r, c);
    alignas(32) W w[step];
    for (uint64_t l = 0; l < step; ++l) w[l] = j + l < la ? tf_shoup(a[j + l], P.r, P.r_shoup, P.q) : 0;
    return load(w);
  }

  TF_AVX2 static void ct_base(W* d, uint64_t count, uint64_t t, uint64_t g0, bool unit_first, const W* w,
                              const W* ws, const Consts& consts);
  TF_AVX2 static void gs_base(W* d, uint64_t count, uint64_t t, uint64_t g0, bool unit_first, const W* w,
                              const W* ws, const Consts& consts);

  static void pointwise(const Prime& P, uint64_t n, W* z, const W* x, const W* y) { tf_pointwise_avx2(P, n, z, x, y); }
  static void forward_short(const Prime& P, uint64_t N, W* out, const uint32_t* a, uint64_t la) {
    tf_forward_portable(P, N, out, a, la);
  }
  static void inverse_short(const Prime& P, uint64_t N, W* data) { tf_inverse_portable(P, N, data); }
};

using L = Avx2Lanes;
using V = L::V;
using Consts = L::Consts;
using Tw = L::Tw;
using LaneTw = L::LaneTw;
using tf_lanes::load;
using tf_lanes::store;
using tf_lanes::fold;

// Lane shuffles between the pairings of the four last levels inside sixteen
// words e0 .. e15, held in two registers x (first halves) and y (second
// halves) of the blocks being split:
//   natural   x = e0 .. e7,                 y = e8 .. e15
//   blocks of 8: x = e0-e3 e8-e11,          y = e4-e7 e12-e15
//   blocks of 4: x = e0 e1 e4 e5 e8 e9 e12 e13, y = e2 e3 e6 e7 e10 e11 e14 e15
//   blocks of 2: x = e0 e4 e2 e6 e8 e12 e10 e14, y = e1 e5 e3 e7 e9 e13 e11 e15
// The forward transform stores the last pairing as it is (the spectrum order
// tf_sixteen_order names), the inverse takes it from there.
TF_AVX2 inline void natural_to_8(V& x, V& y) {
  const V a = _mm256_permute2x128_si256(x, y, 0x20), b = _mm256_permute2x128_si256(x, y, 0x31);
  x = a;
  y = b;
}
TF_AVX2 inline void from_8_to_4(V& x, V& y) {
  const V a = _mm256_unpacklo_epi64(x, y), b = _mm256_unpackhi_epi64(x, y);
  x = a;
  y = b;
}
TF_AVX2 inline void from_4_to_2(V& x, V& y) {
  const __m256 fx = _mm256_castsi256_ps(x), fy = _mm256_castsi256_ps(y);
  x = _mm256_castps_si256(_mm256_shuffle_ps(fx, fy, 0x88));
  y = _mm256_castps_si256(_mm256_shuffle_ps(fx, fy, 0xDD));
}
TF_AVX2 inline void from_2_to_4(V& x, V& y) {
  const V a = _mm256_unpacklo_epi32(x, y), b = _mm256_unpackhi_epi32(x, y);
  x = a;
  y = b;
}
// The same shuffles go back from 4 to 8 and from 8 to natural.
TF_AVX2 inline void from_4_to_8(V& x, V& y) { from_8_to_4(x, y); }
TF_AVX2 inline void from_8_to_natural(V& x, V& y) { natural_to_8(x, y); }

// The twiddles of the blocks of one level inside sixteen words in the lanes of
// its pairing: blocks of 8: b0 x4, b1 x4; of 4: b0 b0 b1 b1 b2 b2 b3 b3; of 2:
// b0 b2 b1 b3 b4 b6 b5 b7. Lanes 2i and 2i + 1 share a twiddle in the first
// two, so the companions of the odd lanes are those of the even ones.
TF_AVX2 inline LaneTw lanes_of_2(const uint32_t* w, const uint32_t* ws) {
  const V index = _mm256_setr_epi32(0, 0, 0, 0, 1, 1, 1, 1);
  const V s = _mm256_permutevar8x32_epi32(
      _mm256_castsi128_si256(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(ws))), index);
  const V t = _mm256_castsi128_si256(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(w)));
  return {_mm256_permutevar8x32_epi32(t, index), s, s};
}
TF_AVX2 inline LaneTw lanes_of_4(const uint32_t* w, const uint32_t* ws) {
  const V index = _mm256_setr_epi32(0, 0, 1, 1, 2, 2, 3, 3);
  const V s = _mm256_permutevar8x32_epi32(
      _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(ws))), index);
  const V t = _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(w)));
  return {_mm256_permutevar8x32_epi32(t, index), s, s};
}
TF_AVX2 inline LaneTw lanes_of_8(const uint32_t* w, const uint32_t* ws) {
  const V index = _mm256_setr_epi32(0, 2, 1, 3, 4, 6, 5, 7);
  const V s = _mm256_permutevar8x32_epi32(load(ws), index);
  return {_mm256_permutevar8x32_epi32(load(w), index), s, _mm256_srli_epi64(s, 32)};
}

// The last four levels of G consecutive blocks of sixteen words, blocks g ..
// g + G - 1 of level t (l8 = 2^t): their halves of 8 words, then 4, 2 and 1;
// the words end below 2q. The G blocks go through each level side by side,
// so that their independent chains overlap (four at a time hide the latency
// of a level).
template <int G>
TF_AVX2 inline void ct_sixteens_side_by_side(uint32_t* d, uint64_t g, uint64_t l8, bool unit, const uint32_t* w,
                                             const uint32_t* ws, const Consts& c) {
  V x[G], y[G];
  const uint64_t l4 = l8 << 1, l2 = l8 << 2, l1 = l8 << 3;
  for (int j = 0; j < G; ++j) {
    x[j] = load(d + 16 * j);
    y[j] = load(d + 16 * j + 8);
    if (unit) {
      ct_unit<L>(x[j], y[j], c);
    } else {
      const Tw s = L::twiddle(w, ws, l8 + g + j);
      ct<L>(x[j], y[j], s, c);
    }
  }
  for (int j = 0; j < G; ++j) {
    const LaneTw s = lanes_of_2(w + l4 + 2 * (g + j), ws + l4 + 2 * (g + j));
    natural_to_8(x[j], y[j]);
    ct<L>(x[j], y[j], s, c);
  }
  for (int j = 0; j < G; ++j) {
    const LaneTw s = lanes_of_4(w + l2 + 4 * (g + j), ws + l2 + 4 * (g + j));
    from_8_to_4(x[j], y[j]);
    ct<L>(x[j], y[j], s, c);
  }
  for (int j = 0; j < G; ++j) {
    const LaneTw s = lanes_of_8(w + l1 + 8 * (g + j), ws + l1 + 8 * (g + j));
    from_4_to_2(x[j], y[j]);
    ct<L>(x[j], y[j], s, c);
    store(d + 16 * j, fold(x[j], c.q2));
    store(d + 16 * j + 8, fold(y[j], c.q2));
  }
}

template <int G>
TF_AVX2 inline void gs_sixteens_side_by_side(uint32_t* d, uint64_t g, uint64_t l8, bool unit, const uint32_t* w,
                                             const uint32_t* ws, const Consts& c) {
  V x[G], y[G];
  const uint64_t l4 = l8 << 1, l2 = l8 << 2, l1 = l8 << 3;
  for (int j = 0; j < G; ++j) {
    const LaneTw s = lanes_of_8(w + l1 + 8 * (g + j), ws + l1 + 8 * (g + j));
    x[j] = load(d + 16 * j);
    y[j] = load(d + 16 * j + 8);
    gs<L>(x[j], y[j], s, c);
  }
  for (int j = 0; j < G; ++j) {
    const LaneTw s = lanes_of_4(w + l2 + 4 * (g + j), ws + l2 + 4 * (g + j));
    from_2_to_4(x[j], y[j]);
    gs<L>(x[j], y[j], s, c);
  }
  for (int j = 0; j < G; ++j) {
    const LaneTw s = lanes_of_2(w + l4 + 2 * (g + j), ws + l4 + 2 * (g + j));
    from_4_to_8(x[j], y[j]);
    gs<L>(x[j], y[j], s, c);
  }
  for (int j = 0; j < G; ++j) {
    from_8_to_natural(x[j], y[j]);
    if (unit) {
      gs_unit<L>(x[j], y[j], c);
    } else {
      const Tw s = L::twiddle(w, ws, l8 + g + j);
      gs<L>(x[j], y[j], s, c);
    }
    store(d + 16 * j, x[j]);
    store(d + 16 * j + 8, y[j]);
  }
}

TF_AVX2 void Avx2Lanes::ct_base(W* d, uint64_t count, uint64_t t, uint64_t g0, bool unit_first, const W* w,
                                const W* ws, const Consts& consts) {
  const Consts c = consts;  // kept in registers: no store may alias it
  const uint64_t l8 = uint64_t{1} << t;
  uint64_t j = 0;
  if (unit_first) {
    ct_sixteens_side_by_side<1>(d, g0, l8, true, w, ws, c);
    j = 1;
  }
  for (; j + 4 <= count; j += 4) ct_sixteens_side_by_side<4>(d + 16 * j, g0 + j, l8, false, w, ws, c);
  for (; j < count; ++j) ct_sixteens_side_by_side<1>(d + 16 * j, g0 + j, l8, false, w, ws, c);
}

TF_AVX2 void Avx2Lanes::gs_base(W* d, uint64_t count, uint64_t t, uint64_t g0, bool unit_first, const W* w,
                                const W* ws, const Consts& consts) {
  const Consts c = consts;  // kept in registers: no store may alias it
  const uint64_t l8 = uint64_t{1} << t;
  uint64_t j = 0;
  if (unit_first) {
    gs_sixteens_side_by_side<1>(d, g0, l8, true, w, ws, c);
    j = 1;
  }
  for (; j + 4 <= count; j += 4) gs_sixteens_side_by_side<4>(d + 16 * j, g0 + j, l8, false, w, ws, c);
  for (; j < count; ++j) gs_sixteens_side_by_side<1>(d + 16 * j, g0 + j, l8, false, w, ws, c);
}

}  // namespace

constinit const TfPrimeKernels<uint32_t> tf_narrow_avx2 = tf_prime_kernels_of<Avx2Lanes>();

}  // namespace kelbo

#endif  // __x86_64__

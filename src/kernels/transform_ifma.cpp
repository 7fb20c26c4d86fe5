// The AVX-512 IFMA kernels of wide primes: eight 64-bit lanes of the steps in
// transform_wide_arith.hpp, so every word equals the portable one. The
// traversal (transform_traversal.hpp) goes two levels at a time (radix 4)
// above blocks of sixteen words, whose last four levels run here in two
// registers with the pairings of the AVX2 kernels, four blocks at a time;
// depth first above 4096 words. Families of fewer than sixteen words go to
// the portable form.
#if defined(__x86_64__)
#include "kernels/transform_kernels.hpp"
#include "kernels/transform_lanes_avx512.hpp"
#include "kernels/transform_wide_arith.hpp"

#define TF_TARGET TF_AVX512
#include "kernels/transform_traversal.hpp"

namespace kelbo {
namespace {

using tf_traverse::ct;
using tf_traverse::ct_unit;
using tf_traverse::gs;
using tf_traverse::gs_unit;

// Eight lanes of wide words, products by 52-bit multiply-adds.
struct IfmaLanes {
  using W = uint64_t;
  using V = tf_lanes512::V;
  using Prime = TransformWidePrime;
  static constexpr uint64_t step = 8, base = 16, least = 16, in_cache = 4096;
  static constexpr bool fused = true;

  struct Consts {
    V q, q2, minus_q, mask52;
  };
  // A twiddle and its companion, broadcast or one per lane.
  struct Tw {
    V w, ws;
  };

  TF_AVX512 static Consts consts(const Prime& P) {
    using tf_lanes512::wide::splat;
    return {splat(P.q), splat(2 * P.q), splat((uint64_t{1} << 52) - P.q), splat(tf_low52)};
  }
  TF_AVX512 static Tw twiddle(const W* w, const W* ws, uint64_t at) {
    return {tf_lanes512::wide::splat(w[at]), tf_lanes512::wide::splat(ws[at])};
  }
  TF_AVX512 static Tw no_twiddle() { return {zero(), zero()}; }

  TF_AVX512 static V load(const W* p) { return tf_lanes512::load(p); }
  TF_AVX512 static void store(W* p, V v) { tf_lanes512::store(p, v); }
  TF_AVX512 static V zero() { return tf_lanes512::zero(); }
  TF_AVX512 static V add(V a, V b) { return tf_lanes512::wide::add(a, b); }
  TF_AVX512 static V sub(V a, V b) { return tf_lanes512::wide::sub(a, b); }
  TF_AVX512 static V fold(V x, V m) { return tf_lanes512::wide::fold(x, m); }
  TF_AVX512 static V mul(V x, const Tw& s, const Consts& c) {
    return tf_lanes512::wide::shoup(x, s.w, s.ws, c.minus_q, c.mask52);
  }

  TF_AVX512 static V convert(const uint32_t* a, const Tw& r, const Consts& c) {
    return mul(_mm512_cvtepu32_epi64(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(a))), r, c);
  }
  TF_AVX512 static V operand(const Prime& P, const uint32_t* a, uint64_t la, uint64_t j, const Consts& c) {
    const Tw r = twiddle(&P.r, &P.r_shoup, 0);
    if (j + step <= la) return convert(a + j, r, c);
    if (j >= la) return zero();
    alignas(64) W w[step];
    for (uint64_t l = 0; l < step; ++l) w[l] = j + l < la ? tf_shoup(uint64_t{a[j + l]}, P.r, P.r_shoup, P.q) : 0;
    return load(w);
  }

  TF_AVX512 static void ct_base(W* d, uint64_t count, uint64_t t, uint64_t g0, bool unit_first, const W* w,
                                const W* ws, const Consts& consts);
  TF_AVX512 static void gs_base(W* d, uint64_t count, uint64_t t, uint64_t g0, bool unit_first, const W* w,
                                const W* ws, const Consts& consts);

  static void pointwise(const Prime& P, uint64_t n, W* z, const W* x, const W* y) { tf_pointwise_ifma(P, n, z, x, y); }
  static void forward_short(const Prime& P, uint64_t N, W* out, const uint32_t* a, uint64_t la) {
    tf_forward_portable(P, N, out, a, la);
  }
  static void inverse_short(const Prime& P, uint64_t N, W* data) { tf_inverse_portable(P, N, data); }
};

using L = IfmaLanes;
using V = L::V;
using Consts = L::Consts;
using Tw = L::Tw;
using tf_lanes512::load;
using tf_lanes512::store;
using tf_lanes512::wide::fold;

// Sixteen words e0 .. e15 in two registers, paired as in the AVX2 kernels:
//   natural      x = e0 .. e7,                     y = e8 .. e15
//   blocks of 8: x = e0-e3 e8-e11,                 y = e4-e7 e12-e15
//   blocks of 4: x = e0 e1 e4 e5 e8 e9 e12 e13,    y = e2 e3 e6 e7 e10 e11 e14 e15
//   blocks of 2: x = e0 e4 e2 e6 e8 e12 e10 e14,   y = e1 e5 e3 e7 e9 e13 e11 e15
// The last pairing is the stored order (tf_sixteen_order).
TF_AVX512 inline void pick(V& x, V& y, V lo, V hi) {
  const V a = _mm512_permutex2var_epi64(x, lo, y), b = _mm512_permutex2var_epi64(x, hi, y);
  x = a;
  y = b;
}
TF_AVX512 inline void natural_to_8(V& x, V& y) {
  const V a = _mm512_shuffle_i64x2(x, y, 0x44), b = _mm512_shuffle_i64x2(x, y, 0xEE);
  x = a;
  y = b;
}
TF_AVX512 inline void from_8_to_4(V& x, V& y) {
  pick(x, y, _mm512_setr_epi64(0, 1, 8, 9, 4, 5, 12, 13), _mm512_setr_epi64(2, 3, 10, 11, 6, 7, 14, 15));
}
TF_AVX512 inline void from_4_to_2(V& x, V& y) {
  pick(x, y, _mm512_setr_epi64(0, 2, 8, 10, 4, 6, 12, 14), _mm512_setr_epi64(1, 3, 9, 11, 5, 7, 13, 15));
}
TF_AVX512 inline void from_2_to_4(V& x, V& y) {
  pick(x, y, _mm512_setr_epi64(0, 8, 1, 9, 4, 12, 5, 13), _mm512_setr_epi64(2, 10, 3, 11, 6, 14, 7, 15));
}
TF_AVX512 inline void from_4_to_8(V& x, V& y) { from_8_to_4(x, y); }
TF_AVX512 inline void from_8_to_natural(V& x, V& y) { natural_to_8(x, y); }

// The twiddles of the blocks of one level inside sixteen words in the lanes
// of its pairing: blocks of 8: b0 x4, b1 x4; of 4: b0 b0 b1 b1 b2 b2 b3 b3;
// of 2: b0 b2 b1 b3 b4 b6 b5 b7 (the set's storage reaches a register past
// every entry).
TF_AVX512 inline Tw lanes_from(const uint64_t* w, const uint64_t* ws, V index) {
  return {_mm512_permutexvar_epi64(index, load(w)), _mm512_permutexvar_epi64(index, load(ws))};
}
TF_AVX512 inline Tw lanes_of_8(const uint64_t* w, const uint64_t* ws) {
  return lanes_from(w, ws, _mm512_setr_epi64(0, 0, 0, 0, 1, 1, 1, 1));
}
TF_AVX512 inline Tw lanes_of_4(const uint64_t* w, const uint64_t* ws) {
  return lanes_from(w, ws, _mm512_setr_epi64(0, 0, 1, 1, 2, 2, 3, 3));
}
TF_AVX512 inline Tw lanes_of_2(const uint64_t* w, const uint64_t* ws) {
  return lanes_from(w, ws, _mm512_setr_epi64(0, 2, 1, 3, 4, 6, 5, 7));
}

// The last four levels of G consecutive groups of sixteen words, groups g ..
// g + G - 1 of level t (l16 = 2^t), held in x[j], y[j] (natural pairing),
// side by side so that their independent chains overlap (four at a time
// hide the latency of a level); they end in the stored pairing, below 2q.
template <int G>
TF_AVX512 inline void ct_sixteens_in(V* x, V* y, uint64_t g, uint64_t l16, bool unit, const uint64_t* w,
                                     const uint64_t* ws, Consts c) {
  const uint64_t l8 = l16 << 1, l4 = l16 << 2, l2 = l16 << 3;
  for (int j = 0; j < G; ++j) {
    if (unit) {
      ct_unit<L>(x[j], y[j], c);
    } else {
      const Tw s = L::twiddle(w, ws, l16 + g + j);
      ct<L>(x[j], y[j], s, c);
    }
  }
  for (int j = 0; j < G; ++j) {
    const Tw s = lanes_of_8(w + l8 + 2 * (g + j), ws + l8 + 2 * (g + j));
    natural_to_8(x[j], y[j]);
    ct<L>(x[j], y[j], s, c);
  }
  for (int j = 0; j < G; ++j) {
    const Tw s = lanes_of_4(w + l4 + 4 * (g + j), ws + l4 + 4 * (g + j));
    from_8_to_4(x[j], y[j]);
    ct<L>(x[j], y[j], s, c);
  }
  for (int j = 0; j < G; ++j) {
    const Tw s = lanes_of_2(w + l2 + 8 * (g + j), ws + l2 + 8 * (g + j));
    from_4_to_2(x[j], y[j]);
    ct<L>(x[j], y[j], s, c);
    x[j] = fold(x[j], c.q2);
    y[j] = fold(y[j], c.q2);
  }
}

// The inverse: from the stored pairing back to the natural one.
template <int G>
TF_AVX512 inline void gs_sixteens_in(V* x, V* y, uint64_t g, uint64_t l16, bool unit, const uint64_t* w,
                                     const uint64_t* ws, Consts c) {
  const uint64_t l8 = l16 << 1, l4 = l16 << 2, l2 = l16 << 3;
  for (int j = 0; j < G; ++j) {
    const Tw s = lanes_of_2(w + l2 + 8 * (g + j), ws + l2 + 8 * (g + j));
    gs<L>(x[j], y[j], s, c);
  }
  for (int j = 0; j < G; ++j) {
    const Tw s = lanes_of_4(w + l4 + 4 * (g + j), ws + l4 + 4 * (g + j));
    from_2_to_4(x[j], y[j]);
    gs<L>(x[j], y[j], s, c);
  }
  for (int j = 0; j < G; ++j) {
    const Tw s = lanes_of_8(w + l8 + 2 * (g + j), ws + l8 + 2 * (g + j));
    from_4_to_8(x[j], y[j]);
    gs<L>(x[j], y[j], s, c);
  }
  for (int j = 0; j < G; ++j) {
    from_8_to_natural(x[j], y[j]);
    if (unit) {
      gs_unit<L>(x[j], y[j], c);
    } else {
      const Tw s = L::twiddle(w, ws, l16 + g + j);
      gs<L>(x[j], y[j], s, c);
    }
  }
}

template <int G>
TF_AVX512 inline void ct_sixteens_side_by_side(uint64_t* d, uint64_t g, uint64_t l16, bool unit, const uint64_t* w,
                                               const uint64_t* ws, Consts c) {
  V x[G], y[G];
  for (int j = 0; j < G; ++j) {
    x[j] = load(d + 16 * j);
    y[j] = load(d + 16 * j + 8);
  }
  ct_sixteens_in<G>(x, y, g, l16, unit, w, ws, c);
  for (int j = 0; j < G; ++j) {
    store(d + 16 * j, x[j]);
    store(d + 16 * j + 8, y[j]);
  }
}

template <int G>
TF_AVX512 inline void gs_sixteens_side_by_side(uint64_t* d, uint64_t g, uint64_t l16, bool unit, const uint64_t* w,
                                               const uint64_t* ws, Consts c) {
  V x[G], y[G];
  for (int j = 0; j < G; ++j) {
    x[j] = load(d + 16 * j);
    y[j] = load(d + 16 * j + 8);
  }
  gs_sixteens_in<G>(x, y, g, l16, unit, w, ws, c);
  for (int j = 0; j < G; ++j) {
    store(d + 16 * j, x[j]);
    store(d + 16 * j + 8, y[j]);
  }
}

TF_AVX512 void IfmaLanes::ct_base(W* d, uint64_t count, uint64_t t, uint64_t g0, bool unit_first, const W* w,
                                 const W* ws, const Consts& consts) {
  const Consts c = consts;  // kept in registers: no store may alias it
  const uint64_t l16 = uint64_t{1} << t;
  uint64_t j = 0;
  if (unit_first) {
    ct_sixteens_side_by_side<1>(d, g0, l16, true, w, ws, c);
    j = 1;
  }
  for (; j + 4 <= count; j += 4) ct_sixteens_side_by_side<4>(d + 16 * j, g0 + j, l16, false, w, ws, c);
  for (; j < count; ++j) ct_sixteens_side_by_side<1>(d + 16 * j, g0 + j, l16, false, w, ws, c);
}

TF_AVX512 void IfmaLanes::gs_base(W* d, uint64_t count, uint64_t t, uint64_t g0, bool unit_first, const W* w,
                                 const W* ws, const Consts& consts) {
  const Consts c = consts;  // kept in registers: no store may alias it
  const uint64_t l16 = uint64_t{1} << t;
  uint64_t j = 0;
  if (unit_first) {
    gs_sixteens_side_by_side<1>(d, g0, l16, true, w, ws, c);
    j = 1;
  }
  for (; j + 4 <= count; j += 4) gs_sixteens_side_by_side<4>(d + 16 * j, g0 + j, l16, false, w, ws, c);
  for (; j < count; ++j) gs_sixteens_side_by_side<1>(d + 16 * j, g0 + j, l16, false, w, ws, c);
}

}  // namespace

constinit const TfPrimeKernels<uint64_t> tf_wide_ifma = tf_prime_kernels_of<IfmaLanes>();

}  // namespace kelbo

#endif  // __x86_64__

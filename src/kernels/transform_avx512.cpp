// The AVX-512 kernels of narrow primes: sixteen lanes of the steps in
// transform_arith.hpp, so every word equals the portable one. The traversal
// (transform_traversal.hpp) goes two levels at a time (radix 4) above blocks
// of 32 words; a block of 32 runs its last five levels here in two
// registers, which hold the halves of its two groups of sixteen side by
// side, four blocks at a time; depth first above 8192 words. Families of
// fewer than 32 words go to the AVX2 form.
#if defined(__x86_64__)
#include "kernels/transform_arith.hpp"
#include "kernels/transform_kernels.hpp"
#include "kernels/transform_lanes_avx512.hpp"

#define TF_TARGET TF_AVX512
#include "kernels/transform_traversal.hpp"

namespace kelbo {
namespace {

using tf_traverse::ct;
using tf_traverse::ct_unit;
using tf_traverse::gs;
using tf_traverse::gs_unit;

// Sixteen lanes of narrow words.
struct Avx512Lanes {
  using W = uint32_t;
  using V = tf_lanes512::V;
  using Prime = TransformPrime;
  static constexpr uint64_t step = 16, base = 32, least = 16, in_cache = 8192;
  static constexpr bool fused = true;

  struct Consts {
    V q, q2;
  };
  // A twiddle broadcast, and one per lane with the companions of the odd
  // lanes apart (tf_lanes512::narrow::mul_high).
  struct Tw {
    V w, ws;
  };
  struct LaneTw {
    V w, ws, ws_odd;
  };

  TF_AVX512 static Consts consts(const Prime& P) {
    return {tf_lanes512::narrow::splat(P.q), tf_lanes512::narrow::splat(2 * P.q)};
  }
  TF_AVX512 static Tw twiddle(const W* w, const W* ws, uint64_t at) {
    return {tf_lanes512::narrow::splat(w[at]), tf_lanes512::narrow::splat(ws[at])};
  }
  TF_AVX512 static Tw no_twiddle() { return {zero(), zero()}; }

  TF_AVX512 static V load(const W* p) { return tf_lanes512::load(p); }
  TF_AVX512 static void store(W* p, V v) { tf_lanes512::store(p, v); }
  TF_AVX512 static V zero() { return tf_lanes512::zero(); }
  TF_AVX512 static V add(V a, V b) { return tf_lanes512::narrow::add(a, b); }
  TF_AVX512 static V sub(V a, V b) { return tf_lanes512::narrow::sub(a, b); }
  TF_AVX512 static V fold(V x, V m) { return tf_lanes512::narrow::fold(x, m); }
  TF_AVX512 static V mul(V x, const Tw& s, const Consts& c) {
    return tf_lanes512::narrow::shoup(x, s.w, s.ws, s.ws, c.q);
  }
  TF_AVX512 static V mul(V x, const LaneTw& s, const Consts& c) {
    return tf_lanes512::narrow::shoup(x, s.w, s.ws, s.ws_odd, c.q);
  }

  TF_AVX512 static V convert(const uint32_t* a, const Tw& r, const Consts& c) { return mul(load(a), r, c); }
  TF_AVX512 static V operand(const Prime& P, const uint32_t* a, uint64_t la, uint64_t j, const Consts& c) {
    const Tw r = twiddle(&P.r, &P.r_shoup, 0);
    if (j + step <= la) return convert(a + j, r, c);
    if (j >= la) return zero();
    const __mmask16 rest = static_cast<__mmask16>((1u << (la - j)) - 1);
    return _mm512_maskz_mov_epi32(rest, mul(_mm512_maskz_loadu_epi32(rest, a + j), r, c));
  }

  TF_AVX512 static void ct_base(W* d, uint64_t count, uint64_t t, uint64_t i0, bool unit_first, const W* w,
                                const W* ws, const Consts& consts);
  TF_AVX512 static void gs_base(W* d, uint64_t count, uint64_t t, uint64_t i0, bool unit_first, const W* w,
                                const W* ws, const Consts& consts);
  TF_AVX512 static void ct_least(W* d, uint64_t count, uint64_t t, uint64_t g0, bool unit_first, const W* w,
                                 const W* ws, const Consts& consts);

  static void pointwise(const Prime& P, uint64_t n, W* z, const W* x, const W* y) { tf_pointwise_avx512(P, n, z, x, y); }
  static void forward_short(const Prime& P, uint64_t N, W* out, const uint32_t* a, uint64_t la) {
    tf_narrow_avx2.forward(P, N, out, a, la);
  }
  static void inverse_short(const Prime& P, uint64_t N, W* data) { tf_narrow_avx2.inverse(P, N, data); }
};

using L = Avx512Lanes;
using V = L::V;
using Consts = L::Consts;
using Tw = L::Tw;
using LaneTw = L::LaneTw;
using tf_lanes512::load;
using tf_lanes512::store;
using tf_lanes512::narrow::fold;

// The lanes of `unit` take the unit butterfly, the others twiddle w.
TF_AVX512 inline void ct_part_unit(V& X, V& Y, V w, V ws, __mmask16 unit, const Consts& c) {
  const V x = fold(X, c.q2);
  const V t = _mm512_mask_blend_epi32(unit, tf_lanes512::narrow::shoup(Y, w, ws, ws, c.q), fold(Y, c.q2));
  X = L::add(x, t);
  Y = L::sub(L::add(x, c.q2), t);
}
TF_AVX512 inline void gs_part_unit(V& A, V& B, V w, V ws, __mmask16 unit, const Consts& c) {
  const V a = A, b = B;
  A = fold(L::add(a, b), c.q2);
  const V d = L::add(L::sub(a, b), c.q2);
  B = _mm512_mask_blend_epi32(unit, tf_lanes512::narrow::shoup(d, w, ws, ws, c.q), fold(d, c.q2));
}

// Two groups of sixteen words g and g + 1, held as X = (first halves of g,
// of g + 1) and Y = (second halves), each half of 8 lanes paired as in the
// AVX2 kernels:
//   natural      x = e0 .. e7,                     y = e8 .. e15
//   blocks of 8: x = e0-e3 e8-e11,                 y = e4-e7 e12-e15
//   blocks of 4: x = e0 e1 e4 e5 e8 e9 e12 e13,    y = e2 e3 e6 e7 e10 e11 e14 e15
//   blocks of 2: x = e0 e4 e2 e6 e8 e12 e10 e14,   y = e1 e5 e3 e7 e9 e13 e11 e15
// The last pairing is the stored order (tf_sixteen_order).
TF_AVX512 inline void from_memory(V A, V B, V& X, V& Y) {
  X = _mm512_shuffle_i64x2(A, B, 0x44);
  Y = _mm512_shuffle_i64x2(A, B, 0xEE);
}
TF_AVX512 inline void to_memory(V X, V Y, V& A, V& B) { from_memory(X, Y, A, B); }
TF_AVX512 inline void natural_to_8(V& x, V& y) {
  const V lo = _mm512_setr_epi64(0, 1, 8, 9, 4, 5, 12, 13), hi = _mm512_setr_epi64(2, 3, 10, 11, 6, 7, 14, 15);
  const V a = _mm512_permutex2var_epi64(x, lo, y), b = _mm512_permutex2var_epi64(x, hi, y);
  x = a;
  y = b;
}
TF_AVX512 inline void from_8_to_4(V& x, V& y) {
  const V a = _mm512_unpacklo_epi64(x, y), b = _mm512_unpackhi_epi64(x, y);
  x = a;
  y = b;
}
TF_AVX512 inline void from_4_to_2(V& x, V& y) {
  const __m512 fx = _mm512_castsi512_ps(x), fy = _mm512_castsi512_ps(y);
  x = _mm512_castps_si512(_mm512_shuffle_ps(fx, fy, 0x88));
  y = _mm512_castps_si512(_mm512_shuffle_ps(fx, fy, 0xDD));
}
TF_AVX512 inline void from_2_to_4(V& x, V& y) {
  const V a = _mm512_unpacklo_epi32(x, y), b = _mm512_unpackhi_epi32(x, y);
  x = a;
  y = b;
}
TF_AVX512 inline void from_4_to_8(V& x, V& y) { from_8_to_4(x, y); }
TF_AVX512 inline void from_8_to_natural(V& x, V& y) { natural_to_8(x, y); }

// Lane twiddles of one level of the two groups: the first 2, 4, 8 or 16
// table entries from w, spread over the lanes as the pairing asks (the set's
// storage reaches a register past every entry).
TF_AVX512 inline LaneTw lanes_from(const uint32_t* w, const uint32_t* ws, V index, bool odd) {
  const V s = _mm512_permutexvar_epi32(index, load(ws));
  return {_mm512_permutexvar_epi32(index, load(w)), s, odd ? _mm512_srli_epi64(s, 32) : s};
}
TF_AVX512 inline LaneTw lanes_of_16(const uint32_t* w, const uint32_t* ws) {  // blocks of 16: 2 entries
  return lanes_from(w, ws, _mm512_setr_epi32(0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1), false);
}
TF_AVX512 inline LaneTw lanes_of_8(const uint32_t* w, const uint32_t* ws) {  // 4 entries
  return lanes_from(w, ws, _mm512_setr_epi32(0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3), false);
}
TF_AVX512 inline LaneTw lanes_of_4(const uint32_t* w, const uint32_t* ws) {  // 8 entries
  return lanes_from(w, ws, _mm512_setr_epi32(0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7), false);
}
TF_AVX512 inline LaneTw lanes_of_2(const uint32_t* w, const uint32_t* ws) {  // 16 entries
  return lanes_from(w, ws, _mm512_setr_epi32(0, 2, 1, 3, 4, 6, 5, 7, 8, 10, 9, 11, 12, 14, 13, 15), true);
}

// The last four levels of groups g and g + 1 of level t (l16 = 2^t) held in
// X, Y (natural pairing); the first group's top twiddle is 1 when `unit`.
// Leaves both in the stored pairing, words below 2q.
TF_AVX512 inline void ct_two_sixteens(V& X, V& Y, uint64_t g, uint64_t l16, bool unit, const uint32_t* w,
                                      const uint32_t* ws, Consts c) {
  const LaneTw s16 = lanes_of_16(w + l16 + g, ws + l16 + g);
  if (unit) ct_part_unit(X, Y, s16.w, s16.ws, 0x00FF, c);
  else ct<L>(X, Y, s16, c);
  const LaneTw s8 = lanes_of_8(w + 2 * l16 + 2 * g, ws + 2 * l16 + 2 * g);
  natural_to_8(X, Y);
  ct<L>(X, Y, s8, c);
  const LaneTw s4 = lanes_of_4(w + 4 * l16 + 4 * g, ws + 4 * l16 + 4 * g);
  from_8_to_4(X, Y);
  ct<L>(X, Y, s4, c);
  const LaneTw s2 = lanes_of_2(w + 8 * l16 + 8 * g, ws + 8 * l16 + 8 * g);
  from_4_to_2(X, Y);
  ct<L>(X, Y, s2, c);
  X = fold(X, c.q2);
  Y = fold(Y, c.q2);
}

// `count` (even) consecutive groups of sixteen words from group g0 of level t
// (the forward transform of an operand spread over blocks of 16), two at a
// time.
TF_AVX512 void Avx512Lanes::ct_least(W* d, uint64_t count, uint64_t t, uint64_t g0, bool unit_first, const W* w,
                                    const W* ws, const Consts& consts) {
  const Consts c = consts;  // kept in registers: no store may alias it
  const uint64_t l16 = uint64_t{1} << t;
  for (uint64_t j = 0; j < count; j += 2) {
    V X, Y, A, B;
    from_memory(load(d + 16 * j), load(d + 16 * j + 16), X, Y);
    ct_two_sixteens(X, Y, g0 + j, l16, unit_first && j == 0, w, ws, c);
    to_memory(X, Y, A, B);
    store(d + 16 * j, A);
    store(d + 16 * j + 16, B);
  }
}

// The five last levels of G consecutive blocks of 32 words from block i of
// level t (l32 = 2^t), side by side so that their independent chains
// overlap (four at a time hide the latency of a level): the top one on the
// halves as they lie, then the groups; the first block's top twiddle is 1
// when `unit`.
template <int G>
TF_AVX512 inline void ct_thirty_twos_side_by_side(uint32_t* d, uint64_t l32, uint64_t i, bool unit, const uint32_t* w,
                                                  const uint32_t* ws, Consts c) {
  V X[G], Y[G];
  for (int j = 0; j < G; ++j) {
    V A = load(d + 32 * j), B = load(d + 32 * j + 16);
    if (unit && j == 0) {
      ct_unit<L>(A, B, c);
    } else {
      const Tw s = L::twiddle(w, ws, l32 + i + j);
      ct<L>(A, B, s, c);
    }
    from_memory(A, B, X[j], Y[j]);
  }
  const uint64_t l16 = 2 * l32;
  for (int j = 0; j < G; ++j) {
    const uint64_t g = 2 * (i + j);
    const LaneTw s16 = lanes_of_16(w + l16 + g, ws + l16 + g);
    if (unit && j == 0) ct_part_unit(X[j], Y[j], s16.w, s16.ws, 0x00FF, c);
    else ct<L>(X[j], Y[j], s16, c);
  }
  for (int j = 0; j < G; ++j) {
    const uint64_t g = 2 * (i + j);
    const LaneTw s8 = lanes_of_8(w + 2 * l16 + 2 * g, ws + 2 * l16 + 2 * g);
    natural_to_8(X[j], Y[j]);
    ct<L>(X[j], Y[j], s8, c);
  }
  for (int j = 0; j < G; ++j) {
    const uint64_t g = 2 * (i + j);
    const LaneTw s4 = lanes_of_4(w + 4 * l16 + 4 * g, ws + 4 * l16 + 4 * g);
    from_8_to_4(X[j], Y[j]);
    ct<L>(X[j], Y[j], s4, c);
  }
  for (int j = 0; j < G; ++j) {
    const uint64_t g = 2 * (i + j);
    const LaneTw s2 = lanes_of_2(w + 8 * l16 + 8 * g, ws + 8 * l16 + 8 * g);
    from_4_to_2(X[j], Y[j]);
    ct<L>(X[j], Y[j], s2, c);
    V A, B;
    to_memory(fold(X[j], c.q2), fold(Y[j], c.q2), A, B);
    store(d + 32 * j, A);
    store(d + 32 * j + 16, B);
  }
}

TF_AVX512 void Avx512Lanes::ct_base(W* d, uint64_t count, uint64_t t, uint64_t i0, bool unit_first, const W* w,
                                   const W* ws, const Consts& consts) {
  const Consts c = consts;  // kept in registers: no store may alias it
  const uint64_t l32 = uint64_t{1} << t;
  uint64_t j = 0;
  for (; j + 4 <= count; j += 4) ct_thirty_twos_side_by_side<4>(d + 32 * j, l32, i0 + j, unit_first && j == 0, w, ws, c);
  for (; j < count; ++j) ct_thirty_twos_side_by_side<1>(d + 32 * j, l32, i0 + j, unit_first && j == 0, w, ws, c);
}

template <int G>
TF_AVX512 inline void gs_thirty_twos_side_by_side(uint32_t* d, uint64_t l32, uint64_t i, bool unit, const uint32_t* w,
                                                  const uint32_t* ws, Consts c) {
  V X[G], Y[G];
  const uint64_t l16 = 2 * l32;
  for (int j = 0; j < G; ++j) {
    const uint64_t g = 2 * (i + j);
    const LaneTw s2 = lanes_of_2(w + 8 * l16 + 8 * g, ws + 8 * l16 + 8 * g);
    from_memory(load(d + 32 * j), load(d + 32 * j + 16), X[j], Y[j]);
    gs<L>(X[j], Y[j], s2, c);
  }
  for (int j = 0; j < G; ++j) {
    const uint64_t g = 2 * (i + j);
    const LaneTw s4 = lanes_of_4(w + 4 * l16 + 4 * g, ws + 4 * l16 + 4 * g);
    from_2_to_4(X[j], Y[j]);
    gs<L>(X[j], Y[j], s4, c);
  }
  for (int j = 0; j < G; ++j) {
    const uint64_t g = 2 * (i + j);
    const LaneTw s8 = lanes_of_8(w + 2 * l16 + 2 * g, ws + 2 * l16 + 2 * g);
    from_4_to_8(X[j], Y[j]);
    gs<L>(X[j], Y[j], s8, c);
  }
  for (int j = 0; j < G; ++j) {
    const uint64_t g = 2 * (i + j);
    const LaneTw s16 = lanes_of_16(w + l16 + g, ws + l16 + g);
    from_8_to_natural(X[j], Y[j]);
    if (unit && j == 0) gs_part_unit(X[j], Y[j], s16.w, s16.ws, 0x00FF, c);
    else gs<L>(X[j], Y[j], s16, c);
  }
  for (int j = 0; j < G; ++j) {
    V A, B;
    to_memory(X[j], Y[j], A, B);
    if (unit && j == 0) {
      gs_unit<L>(A, B, c);
    } else {
      const Tw s = L::twiddle(w, ws, l32 + i + j);
      gs<L>(A, B, s, c);
    }
    store(d + 32 * j, A);
    store(d + 32 * j + 16, B);
  }
}

TF_AVX512 void Avx512Lanes::gs_base(W* d, uint64_t count, uint64_t t, uint64_t i0, bool unit_first, const W* w,
                                   const W* ws, const Consts& consts) {
  const Consts c = consts;  // kept in registers: no store may alias it
  const uint64_t l32 = uint64_t{1} << t;
  uint64_t j = 0;
  for (; j + 4 <= count; j += 4) gs_thirty_twos_side_by_side<4>(d + 32 * j, l32, i0 + j, unit_first && j == 0, w, ws, c);
  for (; j < count; ++j) gs_thirty_twos_side_by_side<1>(d + 32 * j, l32, i0 + j, unit_first && j == 0, w, ws, c);
}

}  // namespace

constinit const TfPrimeKernels<uint32_t> tf_narrow_avx512 = tf_prime_kernels_of<Avx512Lanes>();

}  // namespace kelbo

#endif  // __x86_64__

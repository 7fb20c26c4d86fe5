// The AVX-512 kernels of narrow primes: sixteen lanes of the steps in
// transform_arith.hpp, so every word equals the portable one. Two levels at a
// time (radix 4) above blocks of 32 words; a block of 32 runs its last five
// levels in two registers, which hold the halves of its two groups of sixteen
// side by side, four blocks at a time; depth first above 8192 words, and a
// product (tf_product_avx512) goes forward, pointwise and back one block in
// cache at a time. Families of fewer than 32 words go to the AVX2 form.
#if defined(__x86_64__)
#include "kernels/transform_arith.hpp"
#include "kernels/transform_kernels.hpp"
#include "kernels/transform_lanes_avx512.hpp"
#include "kernels/transform_spread.hpp"

namespace kelbo {
namespace {

using namespace tf_lanes512;
using namespace tf_lanes512::narrow;

// The radix steps are inlined into their passes: through a call, the
// constants held by reference might alias the words stored, and would be
// loaded again at every step.
#define TF_AVX512_PASS TF_AVX512 inline __attribute__((always_inline))

constexpr uint64_t in_cache = 8192;

struct Consts {
  V q, q2;
};

TF_AVX512 inline void ct(V& X, V& Y, V w, V ws, V ws_odd, const Consts c) {
  const V x = fold(X, c.q2), t = shoup(Y, w, ws, ws_odd, c.q);
  X = add(x, t);
  Y = sub(add(x, c.q2), t);
}
TF_AVX512 inline void ct_unit(V& X, V& Y, const Consts c) {
  const V x = fold(X, c.q2), t = fold(Y, c.q2);
  X = add(x, t);
  Y = sub(add(x, c.q2), t);
}
// The lanes of `unit` take the unit butterfly, the others twiddle w.
TF_AVX512 inline void ct_part_unit(V& X, V& Y, V w, V ws, __mmask16 unit, const Consts c) {
  const V x = fold(X, c.q2);
  const V t = _mm512_mask_blend_epi32(unit, shoup(Y, w, ws, ws, c.q), fold(Y, c.q2));
  X = add(x, t);
  Y = sub(add(x, c.q2), t);
}
TF_AVX512 inline void gs(V& A, V& B, V w, V ws, V ws_odd, const Consts c) {
  const V a = A, b = B;
  A = fold(add(a, b), c.q2);
  B = shoup(add(sub(a, b), c.q2), w, ws, ws_odd, c.q);
}
TF_AVX512 inline void gs_unit(V& A, V& B, const Consts c) {
  const V a = A, b = B;
  A = fold(add(a, b), c.q2);
  B = fold(add(sub(a, b), c.q2), c.q2);
}
TF_AVX512 inline void gs_part_unit(V& A, V& B, V w, V ws, __mmask16 unit, const Consts c) {
  const V a = A, b = B;
  A = fold(add(a, b), c.q2);
  const V d = add(sub(a, b), c.q2);
  B = _mm512_mask_blend_epi32(unit, shoup(d, w, ws, ws, c.q), fold(d, c.q2));
}

// A broadcast twiddle and its companion.
struct Tw {
  V w, ws;
};
TF_AVX512 inline Tw twiddle(const uint32_t* w, const uint32_t* ws, uint64_t at) { return {splat(w[at]), splat(ws[at])}; }
TF_AVX512 inline Tw no_twiddle() { return {zero(), zero()}; }

template <bool Unit>
TF_AVX512_PASS void ct_radix2(uint32_t* d, uint64_t n, Tw s, const Consts c, uint64_t k0, uint64_t k1) {
  const uint64_t h = n / 2;
  for (uint64_t k = k0, end = k1 < h ? k1 : h; k < end; k += 16) {
    V x = load(d + k), y = load(d + h + k);
    if (Unit) ct_unit(x, y, c);
    else ct(x, y, s.w, s.ws, s.ws, c);
    store(d + k, x);
    store(d + h + k, y);
  }
}

// Levels t and t + 1 of block i: s0 splits the block, s1 and s2 its halves.
template <bool Unit>
TF_AVX512_PASS void ct_radix4(uint32_t* d, uint64_t n, Tw s0, Tw s1, Tw s2, const Consts c, uint64_t k0, uint64_t k1) {
  const uint64_t m = n / 4;
  for (uint64_t k = k0, end = k1 < m ? k1 : m; k < end; k += 16) {
    V a0 = load(d + k), a1 = load(d + m + k), a2 = load(d + 2 * m + k), a3 = load(d + 3 * m + k);
    if (Unit) {
      ct_unit(a0, a2, c);
      ct_unit(a1, a3, c);
      ct_unit(a0, a1, c);
    } else {
      ct(a0, a2, s0.w, s0.ws, s0.ws, c);
      ct(a1, a3, s0.w, s0.ws, s0.ws, c);
      ct(a0, a1, s1.w, s1.ws, s1.ws, c);
    }
    ct(a2, a3, s2.w, s2.ws, s2.ws, c);
    store(d + k, a0);
    store(d + m + k, a1);
    store(d + 2 * m + k, a2);
    store(d + 3 * m + k, a3);
  }
}

template <bool Unit>
TF_AVX512_PASS void gs_radix2(uint32_t* d, uint64_t n, Tw s, const Consts c, uint64_t k0, uint64_t k1) {
  const uint64_t h = n / 2;
  for (uint64_t k = k0, end = k1 < h ? k1 : h; k < end; k += 16) {
    V x = load(d + k), y = load(d + h + k);
    if (Unit) gs_unit(x, y, c);
    else gs(x, y, s.w, s.ws, s.ws, c);
    store(d + k, x);
    store(d + h + k, y);
  }
}

template <bool Unit>
TF_AVX512_PASS void gs_radix4(uint32_t* d, uint64_t n, Tw s0, Tw s1, Tw s2, const Consts c, uint64_t k0, uint64_t k1) {
  const uint64_t m = n / 4;
  for (uint64_t k = k0, end = k1 < m ? k1 : m; k < end; k += 16) {
    V a0 = load(d + k), a1 = load(d + m + k), a2 = load(d + 2 * m + k), a3 = load(d + 3 * m + k);
    gs(a2, a3, s2.w, s2.ws, s2.ws, c);
    if (Unit) {
      gs_unit(a0, a1, c);
      gs_unit(a0, a2, c);
      gs_unit(a1, a3, c);
    } else {
      gs(a0, a1, s1.w, s1.ws, s1.ws, c);
      gs(a0, a2, s0.w, s0.ws, s0.ws, c);
      gs(a1, a3, s0.w, s0.ws, s0.ws, c);
    }
    store(d + k, a0);
    store(d + m + k, a1);
    store(d + 2 * m + k, a2);
    store(d + 3 * m + k, a3);
  }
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
struct LaneTw {
  V w, ws, ws_odd;
};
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
                                      const uint32_t* ws, const Consts c) {
  const LaneTw s16 = lanes_of_16(w + l16 + g, ws + l16 + g);
  if (unit) ct_part_unit(X, Y, s16.w, s16.ws, 0x00FF, c);
  else ct(X, Y, s16.w, s16.ws, s16.ws, c);
  const LaneTw s8 = lanes_of_8(w + 2 * l16 + 2 * g, ws + 2 * l16 + 2 * g);
  natural_to_8(X, Y);
  ct(X, Y, s8.w, s8.ws, s8.ws, c);
  const LaneTw s4 = lanes_of_4(w + 4 * l16 + 4 * g, ws + 4 * l16 + 4 * g);
  from_8_to_4(X, Y);
  ct(X, Y, s4.w, s4.ws, s4.ws, c);
  const LaneTw s2 = lanes_of_2(w + 8 * l16 + 8 * g, ws + 8 * l16 + 8 * g);
  from_4_to_2(X, Y);
  ct(X, Y, s2.w, s2.ws, s2.ws_odd, c);
  X = fold(X, c.q2);
  Y = fold(Y, c.q2);
}

// `count` (even) consecutive groups of sixteen words from group g0 of level t
// (the forward transform of an operand spread over blocks of 16).
TF_AVX512 void ct_sixteens(uint32_t* d, uint64_t count, uint64_t t, uint64_t g0, bool unit_first, const uint32_t* w,
                           const uint32_t* ws, const Consts c) {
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
                                                  const uint32_t* ws, const Consts c) {
  V X[G], Y[G];
  for (int j = 0; j < G; ++j) {
    V A = load(d + 32 * j), B = load(d + 32 * j + 16);
    if (unit && j == 0) {
      ct_unit(A, B, c);
    } else {
      const Tw s = twiddle(w, ws, l32 + i + j);
      ct(A, B, s.w, s.ws, s.ws, c);
    }
    from_memory(A, B, X[j], Y[j]);
  }
  const uint64_t l16 = 2 * l32;
  for (int j = 0; j < G; ++j) {
    const uint64_t g = 2 * (i + j);
    const LaneTw s16 = lanes_of_16(w + l16 + g, ws + l16 + g);
    if (unit && j == 0) ct_part_unit(X[j], Y[j], s16.w, s16.ws, 0x00FF, c);
    else ct(X[j], Y[j], s16.w, s16.ws, s16.ws, c);
  }
  for (int j = 0; j < G; ++j) {
    const uint64_t g = 2 * (i + j);
    const LaneTw s8 = lanes_of_8(w + 2 * l16 + 2 * g, ws + 2 * l16 + 2 * g);
    natural_to_8(X[j], Y[j]);
    ct(X[j], Y[j], s8.w, s8.ws, s8.ws, c);
  }
  for (int j = 0; j < G; ++j) {
    const uint64_t g = 2 * (i + j);
    const LaneTw s4 = lanes_of_4(w + 4 * l16 + 4 * g, ws + 4 * l16 + 4 * g);
    from_8_to_4(X[j], Y[j]);
    ct(X[j], Y[j], s4.w, s4.ws, s4.ws, c);
  }
  for (int j = 0; j < G; ++j) {
    const uint64_t g = 2 * (i + j);
    const LaneTw s2 = lanes_of_2(w + 8 * l16 + 8 * g, ws + 8 * l16 + 8 * g);
    from_4_to_2(X[j], Y[j]);
    ct(X[j], Y[j], s2.w, s2.ws, s2.ws_odd, c);
    V A, B;
    to_memory(fold(X[j], c.q2), fold(Y[j], c.q2), A, B);
    store(d + 32 * j, A);
    store(d + 32 * j + 16, B);
  }
}

TF_AVX512 void ct_thirty_twos(uint32_t* d, uint64_t count, uint64_t t, uint64_t i0, bool unit_first,
                              const uint32_t* w, const uint32_t* ws, const Consts c) {
  const uint64_t l32 = uint64_t{1} << t;
  uint64_t j = 0;
  for (; j + 4 <= count; j += 4) ct_thirty_twos_side_by_side<4>(d + 32 * j, l32, i0 + j, unit_first && j == 0, w, ws, c);
  for (; j < count; ++j) ct_thirty_twos_side_by_side<1>(d + 32 * j, l32, i0 + j, unit_first && j == 0, w, ws, c);
}

template <int G>
TF_AVX512 inline void gs_thirty_twos_side_by_side(uint32_t* d, uint64_t l32, uint64_t i, bool unit, const uint32_t* w,
                                                  const uint32_t* ws, const Consts c) {
  V X[G], Y[G];
  const uint64_t l16 = 2 * l32;
  for (int j = 0; j < G; ++j) {
    const uint64_t g = 2 * (i + j);
    const LaneTw s2 = lanes_of_2(w + 8 * l16 + 8 * g, ws + 8 * l16 + 8 * g);
    from_memory(load(d + 32 * j), load(d + 32 * j + 16), X[j], Y[j]);
    gs(X[j], Y[j], s2.w, s2.ws, s2.ws_odd, c);
  }
  for (int j = 0; j < G; ++j) {
    const uint64_t g = 2 * (i + j);
    const LaneTw s4 = lanes_of_4(w + 4 * l16 + 4 * g, ws + 4 * l16 + 4 * g);
    from_2_to_4(X[j], Y[j]);
    gs(X[j], Y[j], s4.w, s4.ws, s4.ws, c);
  }
  for (int j = 0; j < G; ++j) {
    const uint64_t g = 2 * (i + j);
    const LaneTw s8 = lanes_of_8(w + 2 * l16 + 2 * g, ws + 2 * l16 + 2 * g);
    from_4_to_8(X[j], Y[j]);
    gs(X[j], Y[j], s8.w, s8.ws, s8.ws, c);
  }
  for (int j = 0; j < G; ++j) {
    const uint64_t g = 2 * (i + j);
    const LaneTw s16 = lanes_of_16(w + l16 + g, ws + l16 + g);
    from_8_to_natural(X[j], Y[j]);
    if (unit && j == 0) gs_part_unit(X[j], Y[j], s16.w, s16.ws, 0x00FF, c);
    else gs(X[j], Y[j], s16.w, s16.ws, s16.ws, c);
  }
  for (int j = 0; j < G; ++j) {
    V A, B;
    to_memory(X[j], Y[j], A, B);
    if (unit && j == 0) {
      gs_unit(A, B, c);
    } else {
      const Tw s = twiddle(w, ws, l32 + i + j);
      gs(A, B, s.w, s.ws, s.ws, c);
    }
    store(d + 32 * j, A);
    store(d + 32 * j + 16, B);
  }
}

TF_AVX512 void gs_thirty_twos(uint32_t* d, uint64_t count, uint64_t t, uint64_t i0, bool unit_first,
                              const uint32_t* w, const uint32_t* ws, const Consts c) {
  const uint64_t l32 = uint64_t{1} << t;
  uint64_t j = 0;
  for (; j + 4 <= count; j += 4) gs_thirty_twos_side_by_side<4>(d + 32 * j, l32, i0 + j, unit_first && j == 0, w, ws, c);
  for (; j < count; ++j) gs_thirty_twos_side_by_side<1>(d + 32 * j, l32, i0 + j, unit_first && j == 0, w, ws, c);
}

struct Family {
  const uint32_t* w;
  const uint32_t* ws;
  bool unit;  // family 0: block 0 of every level has twiddle 1
};

TF_AVX512 void ct_pass2(const Family& F, uint32_t* d, uint64_t n, uint64_t t, uint64_t i, const Consts c,
                        uint64_t k0 = 0, uint64_t k1 = ~uint64_t{0}) {
  if (F.unit && i == 0) ct_radix2<true>(d, n, no_twiddle(), c, k0, k1);
  else ct_radix2<false>(d, n, twiddle(F.w, F.ws, (uint64_t{1} << t) + i), c, k0, k1);
}

TF_AVX512 void ct_pass4(const Family& F, uint32_t* d, uint64_t n, uint64_t t, uint64_t i, const Consts c,
                        uint64_t k0 = 0, uint64_t k1 = ~uint64_t{0}) {
  const uint64_t l1 = (uint64_t{2} << t) + 2 * i;
  const Tw s2 = twiddle(F.w, F.ws, l1 + 1);
  if (F.unit && i == 0) {
    ct_radix4<true>(d, n, no_twiddle(), no_twiddle(), s2, c, k0, k1);
  } else {
    ct_radix4<false>(d, n, twiddle(F.w, F.ws, (uint64_t{1} << t) + i), twiddle(F.w, F.ws, l1), s2, c, k0, k1);
  }
}

TF_AVX512 void gs_pass2(const Family& F, uint32_t* d, uint64_t n, uint64_t t, uint64_t i, const Consts c,
                        uint64_t k0 = 0, uint64_t k1 = ~uint64_t{0}) {
  if (F.unit && i == 0) gs_radix2<true>(d, n, no_twiddle(), c, k0, k1);
  else gs_radix2<false>(d, n, twiddle(F.w, F.ws, (uint64_t{1} << t) + i), c, k0, k1);
}

TF_AVX512 void gs_pass4(const Family& F, uint32_t* d, uint64_t n, uint64_t t, uint64_t i, const Consts c,
                        uint64_t k0 = 0, uint64_t k1 = ~uint64_t{0}) {
  const uint64_t l1 = (uint64_t{2} << t) + 2 * i;
  const Tw s2 = twiddle(F.w, F.ws, l1 + 1);
  if (F.unit && i == 0) {
    gs_radix4<true>(d, n, no_twiddle(), no_twiddle(), s2, c, k0, k1);
  } else {
    gs_radix4<false>(d, n, twiddle(F.w, F.ws, (uint64_t{1} << t) + i), twiddle(F.w, F.ws, l1), s2, c, k0, k1);
  }
}

uint64_t levels_above_32(uint64_t n) {
  uint64_t u = 0;
  while ((uint64_t{32} << u) < n) ++u;
  return u;
}

// The levels of block i of level t (n >= 32 words at d) above its blocks of
// 32, in cache: radix 4 from the top, one radix-2 level first when their
// number is odd.
TF_AVX512 void ct_passes(const Family& F, uint32_t* d, uint64_t n, uint64_t t, uint64_t i, const Consts c) {
  uint64_t u = levels_above_32(n), count = 1;
  if (u % 2) {
    ct_pass2(F, d, n, t, i, c);
    n /= 2;
    count *= 2;
    t += 1;
    i *= 2;
    u -= 1;
  }
  for (; u > 0; n /= 4, count *= 4, t += 2, i *= 4, u -= 2) {
    for (uint64_t j = 0; j < count; ++j) ct_pass4(F, d + j * n, n, t, i + j, c);
  }
}

// The same levels of the inverse, radix-4 pairs from the bottom up, then the
// top level alone when their number is odd.
TF_AVX512 void gs_passes(const Family& F, uint32_t* d, uint64_t n, uint64_t t, uint64_t i, const Consts c) {
  const uint64_t u = levels_above_32(n);
  for (uint64_t l = u; l >= 2; l -= 2) {
    const uint64_t tt = t + l - 2, nb = n >> (l - 2), count = uint64_t{1} << (l - 2);
    for (uint64_t j = 0; j < count; ++j) gs_pass4(F, d + j * nb, nb, tt, (i << (l - 2)) + j, c);
  }
  if (u % 2) gs_pass2(F, d, n, t, i, c);
}

// Every level of block i of level t (n >= 32 words at d).
TF_AVX512 void ct_block(const Family& F, uint32_t* d, uint64_t n, uint64_t t, uint64_t i, const Consts c) {
  const uint64_t u = levels_above_32(n);
  if (n > in_cache) {
    if (u % 2) {
      ct_pass2(F, d, n, t, i, c);
      for (uint64_t j = 0; j < 2; ++j) ct_block(F, d + j * n / 2, n / 2, t + 1, 2 * i + j, c);
    } else {
      ct_pass4(F, d, n, t, i, c);
      for (uint64_t j = 0; j < 4; ++j) ct_block(F, d + j * n / 4, n / 4, t + 2, 4 * i + j, c);
    }
    return;
  }
  ct_passes(F, d, n, t, i, c);
  ct_thirty_twos(d, n / 32, t + u, i << u, F.unit && i == 0, F.w, F.ws, c);
}

TF_AVX512 void gs_block(const Family& F, uint32_t* d, uint64_t n, uint64_t t, uint64_t i, const Consts c) {
  const uint64_t u = levels_above_32(n);
  if (n > in_cache) {
    if (u % 2) {
      for (uint64_t j = 0; j < 2; ++j) gs_block(F, d + j * n / 2, n / 2, t + 1, 2 * i + j, c);
      gs_pass2(F, d, n, t, i, c);
    } else {
      for (uint64_t j = 0; j < 4; ++j) gs_block(F, d + j * n / 4, n / 4, t + 2, 4 * i + j, c);
      gs_pass4(F, d, n, t, i, c);
    }
    return;
  }
  gs_thirty_twos(d, n / 32, t + u, i << u, F.unit && i == 0, F.w, F.ws, c);
  gs_passes(F, d, n, t, i, c);
}

// The product of a transform under way and a kept spectrum, block by block:
// the forward levels run on work, and each block in cache, once forward, is
// multiplied (Montgomery) by the kept words K into out (K or work) and taken
// back there, while it is in cache. The same butterflies as forward,
// pointwise and inverse one after the other.
struct Fused {
  Family fwd, inv;
  const TransformPrime& P;
};

// Block i of level t (n >= 32 words) of work, K and out.
TF_AVX512 void fused_block(const Fused& F, uint32_t* work, const uint32_t* K, uint32_t* out, uint64_t n, uint64_t t,
                           uint64_t i, const Consts c) {
  const uint64_t u = levels_above_32(n);
  if (n > in_cache) {
    const uint64_t parts = u % 2 ? 2 : 4, m = n / parts, levels = u % 2 ? 1 : 2;
    if (u % 2) ct_pass2(F.fwd, work, n, t, i, c);
    else ct_pass4(F.fwd, work, n, t, i, c);
    for (uint64_t j = 0; j < parts; ++j)
      fused_block(F, work + j * m, K + j * m, out + j * m, m, t + levels, parts * i + j, c);
    if (u % 2) gs_pass2(F.inv, out, n, t, i, c);
    else gs_pass4(F.inv, out, n, t, i, c);
    return;
  }
  ct_passes(F.fwd, work, n, t, i, c);
  ct_thirty_twos(work, n / 32, t + u, i << u, F.fwd.unit && i == 0, F.fwd.w, F.fwd.ws, c);
  tf_pointwise_avx512(F.P, n, out, work, K);
  gs_thirty_twos(out, n / 32, t + u, i << u, F.inv.unit && i == 0, F.inv.w, F.inv.ws, c);
  gs_passes(F.inv, out, n, t, i, c);
}

TF_AVX512 void radix3(uint32_t* d, uint64_t M, uint32_t om, uint32_t oms, const Consts c, uint64_t k0 = 0,
                      uint64_t k1 = ~uint64_t{0}) {
  const V w = splat(om), ws = splat(oms);
  for (uint64_t k = k0, end = k1 < M ? k1 : M; k < end; k += 16) {
    const V a = load(d + k), b = load(d + M + k), e = load(d + 2 * M + k);
    const V m = shoup(add(sub(b, e), c.q2), w, ws, ws, c.q);
    store(d + k, add(a, fold(add(b, e), c.q2)));
    store(d + M + k, add(fold(add(sub(a, e), c.q2), c.q2), m));
    store(d + 2 * M + k, sub(add(fold(add(sub(a, b), c.q2), c.q2), c.q2), m));
  }
}


// out := the converted operand spread over the blocks of s (or through the
// three-point layer), where the levels start.
TF_AVX512 void load_operand(const TransformPrime& P, const TfSpread& s, uint64_t N, uint32_t* out, const uint32_t* a,
                            uint64_t la, const Consts c) {
  const V r = splat(P.r), rs = splat(P.r_shoup);
  uint64_t j = 0;
  for (; j + 16 <= la; j += 16) store(out + j, shoup(load(a + j), r, rs, rs, c.q));
  if (j < la) {
    const __mmask16 rest = static_cast<__mmask16>((1u << (la - j)) - 1);
    store(out + j, _mm512_maskz_mov_epi32(rest, shoup(_mm512_maskz_loadu_epi32(rest, a + j), r, rs, rs, c.q)));
    j += 16;
  }
  for (const uint64_t end = s.radix3 ? N : s.B; j < end; j += 16) store(out + j, zero());
  if (s.radix3) {
    radix3(out, s.M, P.omega, P.omega_shoup, c);
  } else {
    for (; j < N; j += s.B) {
      for (uint64_t k = 0; k < s.B; k += 16) store(out + j + k, load(out + k));
    }
  }
}


// Words j .. j + 15 of the operand in the transform's form, zero past la.
TF_AVX512 inline V operand_sixteen(const TransformPrime& P, const uint32_t* a, uint64_t la, uint64_t j,
                                   const Consts c) {
  const V r = splat(P.r), rs = splat(P.r_shoup);
  if (j + 16 <= la) return shoup(load(a + j), r, rs, rs, c.q);
  if (j >= la) return zero();
  const __mmask16 rest = static_cast<__mmask16>((1u << (la - j)) - 1);
  return _mm512_maskz_mov_epi32(rest, shoup(_mm512_maskz_loadu_epi32(rest, a + j), r, rs, rs, c.q));
}

// Columns [k0, k1) of load_operand: of every block of B words, or of the
// three blocks of M through the three-point layer.
TF_AVX512 void load_columns(const TransformPrime& P, const TfUnitOf<uint32_t>& u, const Consts c) {
  const TfSpread& s = u.s;
  uint32_t* out = u.work;
  if (s.radix3) {
    for (uint64_t k = u.k0; k < u.k1; k += 16)
      for (uint64_t f = 0; f < 3; ++f) store(out + f * s.M + k, operand_sixteen(P, u.a, u.la, f * s.M + k, c));
    radix3(out, s.M, P.omega, P.omega_shoup, c, u.k0, u.k1);
    return;
  }
  for (uint64_t k = u.k0; k < u.k1; k += 16) {
    const V v = operand_sixteen(P, u.a, u.la, k, c);
    for (uint64_t j = 0; j < u.N; j += s.B) store(out + j + k, v);
  }
}

}  // namespace

TF_AVX512 void tf_unit_avx512(const TransformPrime& P, const TfUnitOf<uint32_t>& u) {
  const Consts c{splat(P.q), splat(2 * P.q)};
  const uint32_t f = u.family;
  const uint64_t at = f * u.s.M + u.i * u.n;
  const Family fwd{P.forward[f], P.forward_shoup[f], f == 0}, inv{P.inverse[f], P.inverse_shoup[f], f == 0};
  switch (u.op) {
    case TfUnitOp::load:
      return load_columns(P, u, c);
    case TfUnitOp::ct_pass:
      if (u.radix == 2) return ct_pass2(fwd, u.work + at, u.n, u.t, u.i, c, u.k0, u.k1);
      return ct_pass4(fwd, u.work + at, u.n, u.t, u.i, c, u.k0, u.k1);
    case TfUnitOp::gs_pass:
      if (u.radix == 2) return gs_pass2(inv, u.out + at, u.n, u.t, u.i, c, u.k0, u.k1);
      return gs_pass4(inv, u.out + at, u.n, u.t, u.i, c, u.k0, u.k1);
    case TfUnitOp::ct_block:
      return ct_block(fwd, u.work + at, u.n, u.t, u.i, c);
    case TfUnitOp::gs_block:
      return gs_block(inv, u.out + at, u.n, u.t, u.i, c);
    case TfUnitOp::fused_block:
      return fused_block(Fused{fwd, inv, P}, u.work + at, u.K + at, u.out + at, u.n, u.t, u.i, c);
    case TfUnitOp::radix3_inverse:
      return radix3(u.out, u.s.M, P.omega_inverse, P.omega_inverse_shoup, c, u.k0, u.k1);
  }
}

namespace {
}  // namespace

TF_AVX512 void tf_forward_avx512(const TransformPrime& P, uint64_t N, uint32_t* out, const uint32_t* a, uint64_t la) {
  const TfSpread s = tf_spread(N, la);
  if (s.M < 32) {
    tf_forward_avx2(P, N, out, a, la);
    return;
  }
  const Consts c{splat(P.q), splat(2 * P.q)};
  load_operand(P, s, N, out, a, la, c);
  const uint64_t blocks = s.M / s.B;
  for (uint32_t f = 0; f < s.families; ++f) {
    const Family F{P.forward[f], P.forward_shoup[f], f == 0};
    uint32_t* d = out + f * s.M;
    if (s.B == 16) {
      ct_sixteens(d, blocks, s.level, 0, F.unit, F.w, F.ws, c);
    } else {
      for (uint64_t i = 0; i < blocks; ++i) ct_block(F, d + i * s.B, s.B, s.level, i, c);
    }
  }
}

TF_AVX512 void tf_product_avx512(const TransformPrime& P, uint64_t N, const uint32_t* K, const uint32_t* a,
                                 uint64_t la, uint32_t* work, uint32_t* out) {
  const TfSpread s = tf_spread(N, la);
  if (s.M < 32 || s.B < 32) {
    tf_forward_avx512(P, N, work, a, la);
    tf_pointwise_avx512(P, N, out, work, K);
    tf_inverse_avx512(P, N, out);
    return;
  }
  const Consts c{splat(P.q), splat(2 * P.q)};
  load_operand(P, s, N, work, a, la, c);
  const uint64_t blocks = s.M / s.B;
  for (uint32_t f = 0; f < s.families; ++f) {
    const Fused F{{P.forward[f], P.forward_shoup[f], f == 0}, {P.inverse[f], P.inverse_shoup[f], f == 0}, P};
    const uint64_t at = f * s.M;
    for (uint64_t i = 0; i < blocks; ++i)
      fused_block(F, work + at + i * s.B, K + at + i * s.B, out + at + i * s.B, s.B, s.level, i, c);
    // The levels the spread operand skipped, now on the whole family block.
    for (uint64_t l = s.level; l-- > 0;) {
      const uint64_t n = s.M >> l;
      for (uint64_t i = 0; i < (uint64_t{1} << l); ++i) gs_pass2(F.inv, out + at + i * n, n, l, i, c);
    }
  }
  if (s.families == 3) radix3(out, s.M, P.omega_inverse, P.omega_inverse_shoup, c);
}

TF_AVX512 void tf_inverse_avx512(const TransformPrime& P, uint64_t N, uint32_t* data) {
  const uint64_t M = tf_block_length(N);
  if (M < 32) {
    tf_inverse_avx2(P, N, data);
    return;
  }
  const Consts c{splat(P.q), splat(2 * P.q)};
  if (M == N) {
    gs_block({P.inverse[0], P.inverse_shoup[0], true}, data, N, 0, 0, c);
    return;
  }
  for (uint32_t f = 0; f < 3; ++f) gs_block({P.inverse[f], P.inverse_shoup[f], f == 0}, data + f * M, M, 0, 0, c);
  radix3(data, M, P.omega_inverse, P.omega_inverse_shoup, c);
}

}  // namespace kelbo

#endif  // __x86_64__

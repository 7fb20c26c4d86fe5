// The AVX-512 IFMA kernels of wide primes: eight 64-bit lanes of the steps in
// transform_wide_arith.hpp, so every word equals the portable one. Two levels
// at a time (radix 4) above blocks of sixteen words, whose last four levels
// run in two registers with the pairings of the AVX2 kernels, four blocks at
// a time; depth first above 4096 words, and a product (tf_product_ifma) goes
// forward, pointwise and back one block in cache at a time. Families of fewer
// than sixteen words go to the portable form.
#if defined(__x86_64__)
#include "kernels/transform_kernels.hpp"
#include "kernels/transform_lanes_avx512.hpp"
#include "kernels/transform_spread.hpp"
#include "kernels/transform_wide_arith.hpp"

namespace kelbo {
namespace {

using namespace tf_lanes512;
using namespace tf_lanes512::wide;

// The radix steps are inlined into their passes: through a call, the
// constants held by reference might alias the words stored, and would be
// loaded again at every step.
#define TF_AVX512_PASS TF_AVX512 inline __attribute__((always_inline))

constexpr uint64_t in_cache = 4096;

struct Consts {
  V q, q2, minus_q, mask52;
};
TF_AVX512 inline Consts consts(uint64_t q) { return {splat(q), splat(2 * q), splat((uint64_t{1} << 52) - q), splat(tf_low52)}; }

TF_AVX512 inline V mulmod(V x, V w, V ws, const Consts& c) { return shoup(x, w, ws, c.minus_q, c.mask52); }

TF_AVX512 inline void ct(V& X, V& Y, V w, V ws, const Consts& c) {
  const V x = fold(X, c.q2), t = mulmod(Y, w, ws, c);
  X = add(x, t);
  Y = sub(add(x, c.q2), t);
}
TF_AVX512 inline void ct_unit(V& X, V& Y, const Consts& c) {
  const V x = fold(X, c.q2), t = fold(Y, c.q2);
  X = add(x, t);
  Y = sub(add(x, c.q2), t);
}
TF_AVX512 inline void gs(V& A, V& B, V w, V ws, const Consts& c) {
  const V a = A, b = B;
  A = fold(add(a, b), c.q2);
  B = mulmod(add(sub(a, b), c.q2), w, ws, c);
}
TF_AVX512 inline void gs_unit(V& A, V& B, const Consts& c) {
  const V a = A, b = B;
  A = fold(add(a, b), c.q2);
  B = fold(add(sub(a, b), c.q2), c.q2);
}

struct Tw {
  V w, ws;
};
TF_AVX512 inline Tw twiddle(const uint64_t* w, const uint64_t* ws, uint64_t at) { return {splat(w[at]), splat(ws[at])}; }
TF_AVX512 inline Tw no_twiddle() { return {zero(), zero()}; }

template <bool Unit>
TF_AVX512_PASS void ct_radix2(uint64_t* d, uint64_t n, Tw s, const Consts& c, uint64_t k0, uint64_t k1) {
  const uint64_t h = n / 2;
  for (uint64_t k = k0, end = k1 < h ? k1 : h; k < end; k += 8) {
    V x = load(d + k), y = load(d + h + k);
    if (Unit) ct_unit(x, y, c);
    else ct(x, y, s.w, s.ws, c);
    store(d + k, x);
    store(d + h + k, y);
  }
}

template <bool Unit>
TF_AVX512_PASS void ct_radix4(uint64_t* d, uint64_t n, Tw s0, Tw s1, Tw s2, const Consts& c, uint64_t k0, uint64_t k1) {
  const uint64_t m = n / 4;
  for (uint64_t k = k0, end = k1 < m ? k1 : m; k < end; k += 8) {
    V a0 = load(d + k), a1 = load(d + m + k), a2 = load(d + 2 * m + k), a3 = load(d + 3 * m + k);
    if (Unit) {
      ct_unit(a0, a2, c);
      ct_unit(a1, a3, c);
      ct_unit(a0, a1, c);
    } else {
      ct(a0, a2, s0.w, s0.ws, c);
      ct(a1, a3, s0.w, s0.ws, c);
      ct(a0, a1, s1.w, s1.ws, c);
    }
    ct(a2, a3, s2.w, s2.ws, c);
    store(d + k, a0);
    store(d + m + k, a1);
    store(d + 2 * m + k, a2);
    store(d + 3 * m + k, a3);
  }
}

template <bool Unit>
TF_AVX512_PASS void gs_radix2(uint64_t* d, uint64_t n, Tw s, const Consts& c, uint64_t k0, uint64_t k1) {
  const uint64_t h = n / 2;
  for (uint64_t k = k0, end = k1 < h ? k1 : h; k < end; k += 8) {
    V x = load(d + k), y = load(d + h + k);
    if (Unit) gs_unit(x, y, c);
    else gs(x, y, s.w, s.ws, c);
    store(d + k, x);
    store(d + h + k, y);
  }
}

template <bool Unit>
TF_AVX512_PASS void gs_radix4(uint64_t* d, uint64_t n, Tw s0, Tw s1, Tw s2, const Consts& c, uint64_t k0, uint64_t k1) {
  const uint64_t m = n / 4;
  for (uint64_t k = k0, end = k1 < m ? k1 : m; k < end; k += 8) {
    V a0 = load(d + k), a1 = load(d + m + k), a2 = load(d + 2 * m + k), a3 = load(d + 3 * m + k);
    gs(a2, a3, s2.w, s2.ws, c);
    if (Unit) {
      gs_unit(a0, a1, c);
      gs_unit(a0, a2, c);
      gs_unit(a1, a3, c);
    } else {
      gs(a0, a1, s1.w, s1.ws, c);
      gs(a0, a2, s0.w, s0.ws, c);
      gs(a1, a3, s0.w, s0.ws, c);
    }
    store(d + k, a0);
    store(d + m + k, a1);
    store(d + 2 * m + k, a2);
    store(d + 3 * m + k, a3);
  }
}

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
                                     const uint64_t* ws, const Consts& c) {
  const uint64_t l8 = l16 << 1, l4 = l16 << 2, l2 = l16 << 3;
  for (int j = 0; j < G; ++j) {
    if (unit) {
      ct_unit(x[j], y[j], c);
    } else {
      const Tw s = twiddle(w, ws, l16 + g + j);
      ct(x[j], y[j], s.w, s.ws, c);
    }
  }
  for (int j = 0; j < G; ++j) {
    const Tw s = lanes_of_8(w + l8 + 2 * (g + j), ws + l8 + 2 * (g + j));
    natural_to_8(x[j], y[j]);
    ct(x[j], y[j], s.w, s.ws, c);
  }
  for (int j = 0; j < G; ++j) {
    const Tw s = lanes_of_4(w + l4 + 4 * (g + j), ws + l4 + 4 * (g + j));
    from_8_to_4(x[j], y[j]);
    ct(x[j], y[j], s.w, s.ws, c);
  }
  for (int j = 0; j < G; ++j) {
    const Tw s = lanes_of_2(w + l2 + 8 * (g + j), ws + l2 + 8 * (g + j));
    from_4_to_2(x[j], y[j]);
    ct(x[j], y[j], s.w, s.ws, c);
    x[j] = fold(x[j], c.q2);
    y[j] = fold(y[j], c.q2);
  }
}

// The inverse: from the stored pairing back to the natural one.
template <int G>
TF_AVX512 inline void gs_sixteens_in(V* x, V* y, uint64_t g, uint64_t l16, bool unit, const uint64_t* w,
                                     const uint64_t* ws, const Consts& c) {
  const uint64_t l8 = l16 << 1, l4 = l16 << 2, l2 = l16 << 3;
  for (int j = 0; j < G; ++j) {
    const Tw s = lanes_of_2(w + l2 + 8 * (g + j), ws + l2 + 8 * (g + j));
    gs(x[j], y[j], s.w, s.ws, c);
  }
  for (int j = 0; j < G; ++j) {
    const Tw s = lanes_of_4(w + l4 + 4 * (g + j), ws + l4 + 4 * (g + j));
    from_2_to_4(x[j], y[j]);
    gs(x[j], y[j], s.w, s.ws, c);
  }
  for (int j = 0; j < G; ++j) {
    const Tw s = lanes_of_8(w + l8 + 2 * (g + j), ws + l8 + 2 * (g + j));
    from_4_to_8(x[j], y[j]);
    gs(x[j], y[j], s.w, s.ws, c);
  }
  for (int j = 0; j < G; ++j) {
    from_8_to_natural(x[j], y[j]);
    if (unit) {
      gs_unit(x[j], y[j], c);
    } else {
      const Tw s = twiddle(w, ws, l16 + g + j);
      gs(x[j], y[j], s.w, s.ws, c);
    }
  }
}

template <int G>
TF_AVX512 inline void ct_sixteens_side_by_side(uint64_t* d, uint64_t g, uint64_t l16, bool unit, const uint64_t* w,
                                               const uint64_t* ws, const Consts& c) {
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
                                               const uint64_t* ws, const Consts& c) {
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

TF_AVX512 void ct_sixteens(uint64_t* d, uint64_t count, uint64_t t, uint64_t g0, bool unit_first, const uint64_t* w,
                           const uint64_t* ws, const Consts& c) {
  const uint64_t l16 = uint64_t{1} << t;
  uint64_t j = 0;
  if (unit_first) {
    ct_sixteens_side_by_side<1>(d, g0, l16, true, w, ws, c);
    j = 1;
  }
  for (; j + 4 <= count; j += 4) ct_sixteens_side_by_side<4>(d + 16 * j, g0 + j, l16, false, w, ws, c);
  for (; j < count; ++j) ct_sixteens_side_by_side<1>(d + 16 * j, g0 + j, l16, false, w, ws, c);
}

TF_AVX512 void gs_sixteens(uint64_t* d, uint64_t count, uint64_t t, uint64_t g0, bool unit_first, const uint64_t* w,
                           const uint64_t* ws, const Consts& c) {
  const uint64_t l16 = uint64_t{1} << t;
  uint64_t j = 0;
  if (unit_first) {
    gs_sixteens_side_by_side<1>(d, g0, l16, true, w, ws, c);
    j = 1;
  }
  for (; j + 4 <= count; j += 4) gs_sixteens_side_by_side<4>(d + 16 * j, g0 + j, l16, false, w, ws, c);
  for (; j < count; ++j) gs_sixteens_side_by_side<1>(d + 16 * j, g0 + j, l16, false, w, ws, c);
}

struct Family {
  const uint64_t* w;
  const uint64_t* ws;
  bool unit;  // family 0: block 0 of every level has twiddle 1
};

TF_AVX512 void ct_pass2(const Family& F, uint64_t* d, uint64_t n, uint64_t t, uint64_t i, const Consts& c,
                        uint64_t k0 = 0, uint64_t k1 = ~uint64_t{0}) {
  if (F.unit && i == 0) ct_radix2<true>(d, n, no_twiddle(), c, k0, k1);
  else ct_radix2<false>(d, n, twiddle(F.w, F.ws, (uint64_t{1} << t) + i), c, k0, k1);
}

TF_AVX512 void ct_pass4(const Family& F, uint64_t* d, uint64_t n, uint64_t t, uint64_t i, const Consts& c,
                        uint64_t k0 = 0, uint64_t k1 = ~uint64_t{0}) {
  const uint64_t l1 = (uint64_t{2} << t) + 2 * i;
  const Tw s2 = twiddle(F.w, F.ws, l1 + 1);
  if (F.unit && i == 0) {
    ct_radix4<true>(d, n, no_twiddle(), no_twiddle(), s2, c, k0, k1);
  } else {
    ct_radix4<false>(d, n, twiddle(F.w, F.ws, (uint64_t{1} << t) + i), twiddle(F.w, F.ws, l1), s2, c, k0, k1);
  }
}

TF_AVX512 void gs_pass2(const Family& F, uint64_t* d, uint64_t n, uint64_t t, uint64_t i, const Consts& c,
                        uint64_t k0 = 0, uint64_t k1 = ~uint64_t{0}) {
  if (F.unit && i == 0) gs_radix2<true>(d, n, no_twiddle(), c, k0, k1);
  else gs_radix2<false>(d, n, twiddle(F.w, F.ws, (uint64_t{1} << t) + i), c, k0, k1);
}

TF_AVX512 void gs_pass4(const Family& F, uint64_t* d, uint64_t n, uint64_t t, uint64_t i, const Consts& c,
                        uint64_t k0 = 0, uint64_t k1 = ~uint64_t{0}) {
  const uint64_t l1 = (uint64_t{2} << t) + 2 * i;
  const Tw s2 = twiddle(F.w, F.ws, l1 + 1);
  if (F.unit && i == 0) {
    gs_radix4<true>(d, n, no_twiddle(), no_twiddle(), s2, c, k0, k1);
  } else {
    gs_radix4<false>(d, n, twiddle(F.w, F.ws, (uint64_t{1} << t) + i), twiddle(F.w, F.ws, l1), s2, c, k0, k1);
  }
}

uint64_t levels_above_sixteen(uint64_t n) {
  uint64_t u = 0;
  while ((uint64_t{16} << u) < n) ++u;
  return u;
}

// The levels of block i of level t (n >= 16 words at d) above its groups of
// sixteen, in cache: radix 4 from the top, one radix-2 level first when their
// number is odd.
TF_AVX512 void ct_passes(const Family& F, uint64_t* d, uint64_t n, uint64_t t, uint64_t i, const Consts& c) {
  uint64_t u = levels_above_sixteen(n), count = 1;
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
TF_AVX512 void gs_passes(const Family& F, uint64_t* d, uint64_t n, uint64_t t, uint64_t i, const Consts& c) {
  const uint64_t u = levels_above_sixteen(n);
  for (uint64_t l = u; l >= 2; l -= 2) {
    const uint64_t tt = t + l - 2, nb = n >> (l - 2), count = uint64_t{1} << (l - 2);
    for (uint64_t j = 0; j < count; ++j) gs_pass4(F, d + j * nb, nb, tt, (i << (l - 2)) + j, c);
  }
  if (u % 2) gs_pass2(F, d, n, t, i, c);
}

// Every level of block i of level t (n >= 16 words at d).
TF_AVX512 void ct_block(const Family& F, uint64_t* d, uint64_t n, uint64_t t, uint64_t i, const Consts& c) {
  const uint64_t u = levels_above_sixteen(n);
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
  ct_sixteens(d, n / 16, t + u, i << u, F.unit && i == 0, F.w, F.ws, c);
}

TF_AVX512 void gs_block(const Family& F, uint64_t* d, uint64_t n, uint64_t t, uint64_t i, const Consts& c) {
  const uint64_t u = levels_above_sixteen(n);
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
  gs_sixteens(d, n / 16, t + u, i << u, F.unit && i == 0, F.w, F.ws, c);
  gs_passes(F, d, n, t, i, c);
}

// The product of a transform under way and a kept spectrum, block by block:
// the forward levels run on work, and each block in cache, once forward, is
// multiplied (Montgomery) by the kept words K into out (K or work) and taken
// back there, while it is in cache. The same steps as forward, pointwise and
// inverse one after the other.
struct Fused {
  Family fwd, inv;
  const TransformWidePrime& P;
};

// Block i of level t (n >= 16 words) of work, K and out.
TF_AVX512 void fused_block(const Fused& F, uint64_t* work, const uint64_t* K, uint64_t* out, uint64_t n, uint64_t t,
                           uint64_t i, const Consts& c) {
  const uint64_t u = levels_above_sixteen(n);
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
  ct_sixteens(work, n / 16, t + u, i << u, F.fwd.unit && i == 0, F.fwd.w, F.fwd.ws, c);
  tf_pointwise_ifma(F.P, n, out, work, K);
  gs_sixteens(out, n / 16, t + u, i << u, F.inv.unit && i == 0, F.inv.w, F.inv.ws, c);
  gs_passes(F.inv, out, n, t, i, c);
}

TF_AVX512 void radix3(uint64_t* d, uint64_t M, uint64_t om, uint64_t oms, const Consts& c, uint64_t k0 = 0,
                      uint64_t k1 = ~uint64_t{0}) {
  const V w = splat(om), ws = splat(oms);
  for (uint64_t k = k0, end = k1 < M ? k1 : M; k < end; k += 8) {
    const V a = load(d + k), b = load(d + M + k), e = load(d + 2 * M + k);
    const V m = mulmod(add(sub(b, e), c.q2), w, ws, c);
    store(d + k, add(a, fold(add(b, e), c.q2)));
    store(d + M + k, add(fold(add(sub(a, e), c.q2), c.q2), m));
    store(d + 2 * M + k, sub(add(fold(add(sub(a, b), c.q2), c.q2), c.q2), m));
  }
}

// out := the converted operand spread over the blocks of s (or through the
// three-point layer), where the levels start.
TF_AVX512 void load_operand(const TransformWidePrime& P, const TfSpread& s, uint64_t N, uint64_t* out,
                            const uint32_t* a, uint64_t la, const Consts& c) {
  const V r = splat(P.r), rs = splat(P.r_shoup);
  uint64_t j = 0;
  for (; j + 8 <= la; j += 8)
    store(out + j, mulmod(_mm512_cvtepu32_epi64(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + j))), r, rs, c));
  for (; j < la; ++j) out[j] = tf_shoup(uint64_t{a[j]}, P.r, P.r_shoup, P.q);
  const uint64_t end = s.radix3 ? N : s.B;
  for (; j < end && j % 8; ++j) out[j] = 0;
  for (; j < end; j += 8) store(out + j, zero());
  if (s.radix3) {
    radix3(out, s.M, P.omega, P.omega_shoup, c);
  } else {
    for (; j < N; j += s.B) {
      for (uint64_t k = 0; k < s.B; k += 8) store(out + j + k, load(out + k));
    }
  }
}


// Words j .. j + 7 of the operand in the transform's form, zero past la.
TF_AVX512 inline V operand_eight(const TransformWidePrime& P, const uint32_t* a, uint64_t la, uint64_t j,
                                 const Consts& c) {
  if (j + 8 <= la)
    return mulmod(_mm512_cvtepu32_epi64(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + j))), splat(P.r),
                  splat(P.r_shoup), c);
  if (j >= la) return zero();
  alignas(64) uint64_t w[8];
  for (uint64_t l = 0; l < 8; ++l) w[l] = j + l < la ? tf_shoup(uint64_t{a[j + l]}, P.r, P.r_shoup, P.q) : 0;
  return load(w);
}

// Columns [k0, k1) of load_operand: of every block of B words, or of the
// three blocks of M through the three-point layer.
TF_AVX512 void load_columns(const TransformWidePrime& P, const TfUnitOf<uint64_t>& u, const Consts& c) {
  const TfSpread& s = u.s;
  uint64_t* out = u.work;
  if (s.radix3) {
    for (uint64_t k = u.k0; k < u.k1; k += 8)
      for (uint64_t f = 0; f < 3; ++f) store(out + f * s.M + k, operand_eight(P, u.a, u.la, f * s.M + k, c));
    radix3(out, s.M, P.omega, P.omega_shoup, c, u.k0, u.k1);
    return;
  }
  for (uint64_t k = u.k0; k < u.k1; k += 8) {
    const V v = operand_eight(P, u.a, u.la, k, c);
    for (uint64_t j = 0; j < u.N; j += s.B) store(out + j + k, v);
  }
}

}  // namespace

TF_AVX512 void tf_unit_ifma(const TransformWidePrime& P, const TfUnitOf<uint64_t>& u) {
  const Consts c = consts(P.q);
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

TF_AVX512 void tf_forward_ifma(const TransformWidePrime& P, uint64_t N, uint64_t* out, const uint32_t* a,
                               uint64_t la) {
  const TfSpread s = tf_spread(N, la);
  if (s.M < 16) {
    tf_forward_portable(P, N, out, a, la);
    return;
  }
  const Consts c = consts(P.q);
  load_operand(P, s, N, out, a, la, c);
  const uint64_t blocks = s.M / s.B;
  for (uint32_t f = 0; f < s.families; ++f) {
    const Family F{P.forward[f], P.forward_shoup[f], f == 0};
    for (uint64_t i = 0; i < blocks; ++i) ct_block(F, out + f * s.M + i * s.B, s.B, s.level, i, c);
  }
}

TF_AVX512 void tf_product_ifma(const TransformWidePrime& P, uint64_t N, const uint64_t* K, const uint32_t* a,
                               uint64_t la, uint64_t* work, uint64_t* out) {
  const TfSpread s = tf_spread(N, la);
  if (s.M < 16) {
    tf_forward_portable(P, N, work, a, la);
    tf_pointwise_ifma(P, N, out, work, K);
    tf_inverse_portable(P, N, out);
    return;
  }
  const Consts c = consts(P.q);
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

TF_AVX512 void tf_inverse_ifma(const TransformWidePrime& P, uint64_t N, uint64_t* data) {
  const uint64_t M = tf_block_length(N);
  if (M < 16) {
    tf_inverse_portable(P, N, data);
    return;
  }
  const Consts c = consts(P.q);
  if (M == N) {
    gs_block({P.inverse[0], P.inverse_shoup[0], true}, data, N, 0, 0, c);
    return;
  }
  for (uint32_t f = 0; f < 3; ++f) gs_block({P.inverse[f], P.inverse_shoup[f], f == 0}, data + f * M, M, 0, 0, c);
  radix3(data, M, P.omega_inverse, P.omega_inverse_shoup, c);
}

}  // namespace kelbo

#endif  // __x86_64__

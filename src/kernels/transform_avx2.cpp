// The AVX2 kernels: eight lanes of the steps in transform_arith.hpp, so every
// word equals the portable one. Two levels at a time (radix 4) above blocks of
// sixteen words, whose last four levels run in two registers; depth first
// above 4096 words. Blocks shorter than sixteen words go to the portable form.
#if defined(__x86_64__)
#include "kernels/transform_arith.hpp"
#include "kernels/transform_kernels.hpp"
#include "kernels/transform_lanes_avx2.hpp"
#include "kernels/transform_spread.hpp"

namespace kelbo {
namespace {

using namespace tf_lanes;

constexpr uint64_t in_cache = 4096;

struct Consts {
  V q, q2;
};

TF_AVX2 inline void ct(V& X, V& Y, V w, V ws, V ws_odd, const Consts c) {
  const V x = fold(X, c.q2), t = shoup(Y, w, ws, ws_odd, c.q);
  X = add(x, t);
  Y = sub(add(x, c.q2), t);
}
TF_AVX2 inline void ct_unit(V& X, V& Y, const Consts c) {
  const V x = fold(X, c.q2), t = fold(Y, c.q2);
  X = add(x, t);
  Y = sub(add(x, c.q2), t);
}
TF_AVX2 inline void gs(V& A, V& B, V w, V ws, V ws_odd, const Consts c) {
  const V a = A, b = B;
  A = fold(add(a, b), c.q2);
  B = shoup(add(sub(a, b), c.q2), w, ws, ws_odd, c.q);
}
TF_AVX2 inline void gs_unit(V& A, V& B, const Consts c) {
  const V a = A, b = B;
  A = fold(add(a, b), c.q2);
  B = fold(add(sub(a, b), c.q2), c.q2);
}

// A broadcast twiddle and its companion.
struct Tw {
  V w, ws;
};
TF_AVX2 inline Tw twiddle(const uint32_t* w, const uint32_t* ws, uint64_t at) { return {splat(w[at]), splat(ws[at])}; }
// The unused twiddle of a unit pass.
TF_AVX2 inline Tw no_twiddle() { return {_mm256_setzero_si256(), _mm256_setzero_si256()}; }

// Level t of block i (n words at d) alone.
template <bool Unit>
TF_AVX2 void ct_radix2(uint32_t* d, uint64_t n, Tw s, const Consts c) {
  const uint64_t h = n / 2;
  for (uint64_t k = 0; k < h; k += 8) {
    V x = load(d + k), y = load(d + h + k);
    if (Unit) ct_unit(x, y, c);
    else ct(x, y, s.w, s.ws, s.ws, c);
    store(d + k, x);
    store(d + h + k, y);
  }
}

// Levels t and t + 1 of block i: s0 splits the block, s1 and s2 its halves.
template <bool Unit>
TF_AVX2 void ct_radix4(uint32_t* d, uint64_t n, Tw s0, Tw s1, Tw s2, const Consts c) {
  const uint64_t m = n / 4;
  for (uint64_t k = 0; k < m; k += 8) {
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
TF_AVX2 void gs_radix2(uint32_t* d, uint64_t n, Tw s, const Consts c) {
  const uint64_t h = n / 2;
  for (uint64_t k = 0; k < h; k += 8) {
    V x = load(d + k), y = load(d + h + k);
    if (Unit) gs_unit(x, y, c);
    else gs(x, y, s.w, s.ws, s.ws, c);
    store(d + k, x);
    store(d + h + k, y);
  }
}

template <bool Unit>
TF_AVX2 void gs_radix4(uint32_t* d, uint64_t n, Tw s0, Tw s1, Tw s2, const Consts c) {
  const uint64_t m = n / 4;
  for (uint64_t k = 0; k < m; k += 8) {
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
struct LaneTw {
  V w, ws, ws_odd;
};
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
                                             const uint32_t* ws, const Consts c) {
  V x[G], y[G];
  const uint64_t l4 = l8 << 1, l2 = l8 << 2, l1 = l8 << 3;
  for (int j = 0; j < G; ++j) {
    x[j] = load(d + 16 * j);
    y[j] = load(d + 16 * j + 8);
    if (unit) {
      ct_unit(x[j], y[j], c);
    } else {
      const Tw s = twiddle(w, ws, l8 + g + j);
      ct(x[j], y[j], s.w, s.ws, s.ws, c);
    }
  }
  for (int j = 0; j < G; ++j) {
    const LaneTw s = lanes_of_2(w + l4 + 2 * (g + j), ws + l4 + 2 * (g + j));
    natural_to_8(x[j], y[j]);
    ct(x[j], y[j], s.w, s.ws, s.ws_odd, c);
  }
  for (int j = 0; j < G; ++j) {
    const LaneTw s = lanes_of_4(w + l2 + 4 * (g + j), ws + l2 + 4 * (g + j));
    from_8_to_4(x[j], y[j]);
    ct(x[j], y[j], s.w, s.ws, s.ws_odd, c);
  }
  for (int j = 0; j < G; ++j) {
    const LaneTw s = lanes_of_8(w + l1 + 8 * (g + j), ws + l1 + 8 * (g + j));
    from_4_to_2(x[j], y[j]);
    ct(x[j], y[j], s.w, s.ws, s.ws_odd, c);
    store(d + 16 * j, fold(x[j], c.q2));
    store(d + 16 * j + 8, fold(y[j], c.q2));
  }
}

template <int G>
TF_AVX2 inline void gs_sixteens_side_by_side(uint32_t* d, uint64_t g, uint64_t l8, bool unit, const uint32_t* w,
                                             const uint32_t* ws, const Consts c) {
  V x[G], y[G];
  const uint64_t l4 = l8 << 1, l2 = l8 << 2, l1 = l8 << 3;
  for (int j = 0; j < G; ++j) {
    const LaneTw s = lanes_of_8(w + l1 + 8 * (g + j), ws + l1 + 8 * (g + j));
    x[j] = load(d + 16 * j);
    y[j] = load(d + 16 * j + 8);
    gs(x[j], y[j], s.w, s.ws, s.ws_odd, c);
  }
  for (int j = 0; j < G; ++j) {
    const LaneTw s = lanes_of_4(w + l2 + 4 * (g + j), ws + l2 + 4 * (g + j));
    from_2_to_4(x[j], y[j]);
    gs(x[j], y[j], s.w, s.ws, s.ws_odd, c);
  }
  for (int j = 0; j < G; ++j) {
    const LaneTw s = lanes_of_2(w + l4 + 2 * (g + j), ws + l4 + 2 * (g + j));
    from_4_to_8(x[j], y[j]);
    gs(x[j], y[j], s.w, s.ws, s.ws_odd, c);
  }
  for (int j = 0; j < G; ++j) {
    from_8_to_natural(x[j], y[j]);
    if (unit) {
      gs_unit(x[j], y[j], c);
    } else {
      const Tw s = twiddle(w, ws, l8 + g + j);
      gs(x[j], y[j], s.w, s.ws, s.ws, c);
    }
    store(d + 16 * j, x[j]);
    store(d + 16 * j + 8, y[j]);
  }
}

// The last four levels of `count` blocks of sixteen words from block g0 of
// level t; the first one has twiddle 1 at its top level when unit_first.
TF_AVX2 void ct_sixteens(uint32_t* d, uint64_t count, uint64_t t, uint64_t g0, bool unit_first, const uint32_t* w,
                         const uint32_t* ws, const Consts c) {
  const uint64_t l8 = uint64_t{1} << t;
  uint64_t j = 0;
  if (unit_first) {
    ct_sixteens_side_by_side<1>(d, g0, l8, true, w, ws, c);
    j = 1;
  }
  for (; j + 4 <= count; j += 4) ct_sixteens_side_by_side<4>(d + 16 * j, g0 + j, l8, false, w, ws, c);
  for (; j < count; ++j) ct_sixteens_side_by_side<1>(d + 16 * j, g0 + j, l8, false, w, ws, c);
}

TF_AVX2 void gs_sixteens(uint32_t* d, uint64_t count, uint64_t t, uint64_t g0, bool unit_first, const uint32_t* w,
                         const uint32_t* ws, const Consts c) {
  const uint64_t l8 = uint64_t{1} << t;
  uint64_t j = 0;
  if (unit_first) {
    gs_sixteens_side_by_side<1>(d, g0, l8, true, w, ws, c);
    j = 1;
  }
  for (; j + 4 <= count; j += 4) gs_sixteens_side_by_side<4>(d + 16 * j, g0 + j, l8, false, w, ws, c);
  for (; j < count; ++j) gs_sixteens_side_by_side<1>(d + 16 * j, g0 + j, l8, false, w, ws, c);
}

struct Family {
  const uint32_t* w;
  const uint32_t* ws;
  bool unit;  // family 0: block 0 of every level has twiddle 1
};

TF_AVX2 void ct_pass2(const Family& F, uint32_t* d, uint64_t n, uint64_t t, uint64_t i, const Consts c) {
  if (F.unit && i == 0) ct_radix2<true>(d, n, no_twiddle(), c);
  else ct_radix2<false>(d, n, twiddle(F.w, F.ws, (uint64_t{1} << t) + i), c);
}

TF_AVX2 void ct_pass4(const Family& F, uint32_t* d, uint64_t n, uint64_t t, uint64_t i, const Consts c) {
  const uint64_t l1 = (uint64_t{2} << t) + 2 * i;
  const Tw s2 = twiddle(F.w, F.ws, l1 + 1);
  if (F.unit && i == 0) {
    ct_radix4<true>(d, n, no_twiddle(), no_twiddle(), s2, c);
  } else {
    ct_radix4<false>(d, n, twiddle(F.w, F.ws, (uint64_t{1} << t) + i), twiddle(F.w, F.ws, l1), s2, c);
  }
}

TF_AVX2 void gs_pass2(const Family& F, uint32_t* d, uint64_t n, uint64_t t, uint64_t i, const Consts c) {
  if (F.unit && i == 0) gs_radix2<true>(d, n, no_twiddle(), c);
  else gs_radix2<false>(d, n, twiddle(F.w, F.ws, (uint64_t{1} << t) + i), c);
}

TF_AVX2 void gs_pass4(const Family& F, uint32_t* d, uint64_t n, uint64_t t, uint64_t i, const Consts c) {
  const uint64_t l1 = (uint64_t{2} << t) + 2 * i;
  const Tw s2 = twiddle(F.w, F.ws, l1 + 1);
  if (F.unit && i == 0) {
    gs_radix4<true>(d, n, no_twiddle(), no_twiddle(), s2, c);
  } else {
    gs_radix4<false>(d, n, twiddle(F.w, F.ws, (uint64_t{1} << t) + i), twiddle(F.w, F.ws, l1), s2, c);
  }
}

uint64_t levels_above_sixteen(uint64_t n) {
  uint64_t u = 0;
  while ((uint64_t{16} << u) < n) ++u;
  return u;
}

// Every level of block i of level t (n >= 16 words at d).
TF_AVX2 void ct_block(const Family& F, uint32_t* d, uint64_t n, uint64_t t, uint64_t i, const Consts c) {
  uint64_t u = levels_above_sixteen(n);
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
  uint64_t count = 1;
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
  ct_sixteens(d, count, t, i, F.unit && i == 0, F.w, F.ws, c);
}

TF_AVX2 void gs_block(const Family& F, uint32_t* d, uint64_t n, uint64_t t, uint64_t i, const Consts c) {
  uint64_t u = levels_above_sixteen(n);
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
  // Radix-4 pairs from the bottom up, then the top level alone when u is odd.
  for (uint64_t l = u; l >= 2; l -= 2) {
    const uint64_t tt = t + l - 2, nb = n >> (l - 2), count = uint64_t{1} << (l - 2);
    for (uint64_t j = 0; j < count; ++j) gs_pass4(F, d + j * nb, nb, tt, (i << (l - 2)) + j, c);
  }
  if (u % 2) gs_pass2(F, d, n, t, i, c);
}

TF_AVX2 void radix3(uint32_t* d, uint64_t M, uint32_t om, uint32_t oms, const Consts c) {
  const V w = splat(om), ws = splat(oms);
  for (uint64_t k = 0; k < M; k += 8) {
    const V a = load(d + k), b = load(d + M + k), e = load(d + 2 * M + k);
    const V m = shoup(add(sub(b, e), c.q2), w, ws, ws, c.q);
    store(d + k, add(a, fold(add(b, e), c.q2)));
    store(d + M + k, add(fold(add(sub(a, e), c.q2), c.q2), m));
    store(d + 2 * M + k, sub(add(fold(add(sub(a, b), c.q2), c.q2), c.q2), m));
  }
}

}  // namespace

TF_AVX2 void tf_forward_avx2(const TransformPrime& P, uint64_t N, uint32_t* out, const uint32_t* a, uint64_t la) {
  const TfSpread s = tf_spread(N, la);
  if (s.M < 16) {
    tf_forward_portable(P, N, out, a, la);
    return;
  }
  const Consts c{splat(P.q), splat(2 * P.q)};
  const V r = splat(P.r), rs = splat(P.r_shoup);
  uint64_t j = 0;
  for (; j + 8 <= la; j += 8) store(out + j, shoup(load(a + j), r, rs, rs, c.q));
  for (; j < la; ++j) out[j] = tf_shoup(a[j], P.r, P.r_shoup, P.q);
  const uint64_t end = s.radix3 ? N : s.B;
  for (; j < end && j % 8; ++j) out[j] = 0;
  for (; j < end; j += 8) store(out + j, _mm256_setzero_si256());
  if (s.radix3) {
    radix3(out, s.M, P.omega, P.omega_shoup, c);
  } else {
    for (; j < N; j += s.B) {
      for (uint64_t k = 0; k < s.B; k += 8) store(out + j + k, load(out + k));
    }
  }
  const uint64_t blocks = s.M / s.B;
  for (uint32_t f = 0; f < s.families; ++f) {
    const Family F{P.forward[f], P.forward_shoup[f], f == 0};
    for (uint64_t i = 0; i < blocks; ++i) ct_block(F, out + f * s.M + i * s.B, s.B, s.level, i, c);
  }
}

TF_AVX2 void tf_inverse_avx2(const TransformPrime& P, uint64_t N, uint32_t* data) {
  const uint64_t M = tf_block_length(N);
  if (M < 16) {
    tf_inverse_portable(P, N, data);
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

// Rows of products added into 64-bit sums on AVX2 lanes, shared by the short
// products (mul_rows_avx2.cpp) and the remainders by a table of powers
// (rem_table_avx2.cpp). Included only inside #if defined(__x86_64__).
#pragma once
#include <immintrin.h>

#include <cstdint>

#include "kernels/field.hpp"
#include "kernels/mul_rows.hpp"

namespace kelbo::row_sums {

__attribute__((target("avx2"))) inline __m256i widen(const uint32_t* p) {
  return _mm256_cvtepu32_epi64(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
}

// lo[0 .. 4w) += c * x[0 .. 4w) (and, wide, the high halves into hi); x holds
// 4w words.
template <bool wide>
__attribute__((target("avx2"))) inline void add_row(uint64_t* lo, uint64_t* hi, uint64_t c, const uint32_t* x,
                                                     uint32_t w) {
  const __m256i cv = _mm256_set1_epi64x(static_cast<long long>(c));
  const __m256i low_half = _mm256_set1_epi64x(0xFFFFFFFF);
  for (uint32_t v = 0; v < w; ++v) {
    const __m256i t = _mm256_mul_epu32(cv, widen(x + 4 * v));
    __m256i* l = reinterpret_cast<__m256i*>(lo + 4 * v);
    if constexpr (wide) {
      __m256i* h = reinterpret_cast<__m256i*>(hi + 4 * v);
      _mm256_storeu_si256(l, _mm256_add_epi64(_mm256_loadu_si256(l), _mm256_and_si256(t, low_half)));
      _mm256_storeu_si256(h, _mm256_add_epi64(_mm256_loadu_si256(h), _mm256_srli_epi64(t, 32)));
    } else {
      _mm256_storeu_si256(l, _mm256_add_epi64(_mm256_loadu_si256(l), t));
    }
  }
}

// acc += t for sums t of raw products (wide: their low halves into acc,
// their high halves into acc_hi), and acc += c * x for four products.
template <bool wide>
__attribute__((target("avx2"))) inline void add_sum(__m256i& acc, __m256i& acc_hi, __m256i t) {
  if constexpr (wide) {
    acc = _mm256_add_epi64(acc, _mm256_and_si256(t, _mm256_set1_epi64x(0xFFFFFFFF)));
    acc_hi = _mm256_add_epi64(acc_hi, _mm256_srli_epi64(t, 32));
  } else {
    acc = _mm256_add_epi64(acc, t);
  }
}
template <bool wide>
__attribute__((target("avx2"))) inline void add_products(__m256i& acc, __m256i& acc_hi, __m256i c, __m256i x) {
  add_sum<wide>(acc, acc_hi, _mm256_mul_epu32(c, x));
}

// The product of c_i and x_i summed over four i: below 4 p^2 < 2^64, so the
// wide sums split it into halves once for the four.
__attribute__((target("avx2"))) inline __m256i four_products(__m256i c0, __m256i x0, __m256i c1, __m256i x1,
                                                              __m256i c2, __m256i x2, __m256i c3, __m256i x3) {
  return _mm256_add_epi64(_mm256_add_epi64(_mm256_mul_epu32(c0, x0), _mm256_mul_epu32(c1, x1)),
                          _mm256_add_epi64(_mm256_mul_epu32(c2, x2), _mm256_mul_epu32(c3, x3)));
}

// Room for product_sums: a product of degree up to 2 rows_kernel_max - 2 in
// whole vectors.
inline constexpr uint32_t product_sums_room = 2 * rows_kernel_max + 4;

// lo[0 .. n) := the 64-bit sums of the product S * L, n = s + l + 1, for
// degrees s, l < rows_kernel_max (wide: the sums of their low halves, and of
// their high halves into hi), rounded up to whole vectors. Every sum stays in
// a register until its block of four is done, and the only stores are the
// finished blocks: adding row after row into sums in memory, each row at a
// place shifted by one, stalls on every vector reading back a store.
template <bool wide>
__attribute__((target("avx2"))) inline void product_sums(uint64_t* lo, uint64_t* hi, const uint32_t* S, uint32_t s,
                                                          const uint32_t* L, uint32_t l) {
  if (l < s) {
    const uint32_t* T = S;
    S = L;
    L = T;
    const uint32_t u = s;
    s = l;
    l = u;
  }
  const uint32_t n = s + l + 1;
  const uint32_t blocks = (n + 3) / 4;
  // x[s + j] = L[j], zero around it: block v of the product is the sum of
  // S[i] x[4v + s - i .. 4v + s - i + 3] over i, with no bounds inside.
  // (Zeroed a vector of eight at a time: a call to memset cost more at these
  // lengths.)
  uint32_t x[rows_kernel_max + product_sums_room + 12];
  const uint32_t width = s + 4 * blocks;
  for (uint32_t j = 0; j < width; j += 8) _mm256_storeu_si256(reinterpret_cast<__m256i*>(x + j), _mm256_setzero_si256());
  for (uint32_t j = 0; j <= l; ++j) x[s + j] = L[j];
  // Two blocks a pass share each S[i]'s broadcast: S[i] with 4v - l <= i <=
  // 4v + 7 meets L in block v or v + 1 (elsewhere it meets the zeros).
  uint32_t v = 0;
  for (; v + 1 < blocks; v += 2) {
    __m256i acc0 = _mm256_setzero_si256(), hi0 = acc0, acc1 = acc0, hi1 = acc0;
    const uint32_t* base = x + 4 * v + s;
    const uint32_t i0 = 4 * v > l ? 4 * v - l : 0, i1 = 4 * v + 7 < s ? 4 * v + 7 : s;
    uint32_t i = i0;
    if constexpr (wide) {
      for (; i + 3 <= i1; i += 4) {
        const __m256i c0 = _mm256_set1_epi64x(S[i]), c1 = _mm256_set1_epi64x(S[i + 1]);
        const __m256i c2 = _mm256_set1_epi64x(S[i + 2]), c3 = _mm256_set1_epi64x(S[i + 3]);
        const uint32_t* b = base - i;
        add_sum<true>(acc0, hi0, four_products(c0, widen(b), c1, widen(b - 1), c2, widen(b - 2), c3, widen(b - 3)));
        add_sum<true>(acc1, hi1,
                      four_products(c0, widen(b + 4), c1, widen(b + 3), c2, widen(b + 2), c3, widen(b + 1)));
      }
    }
    for (; i <= i1; ++i) {
      const __m256i c = _mm256_set1_epi64x(S[i]);
      add_products<wide>(acc0, hi0, c, widen(base - i));
      add_products<wide>(acc1, hi1, c, widen(base + 4 - i));
    }
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(lo + 4 * v), acc0);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(lo + 4 * v + 4), acc1);
    if constexpr (wide) {
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(hi + 4 * v), hi0);
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(hi + 4 * v + 4), hi1);
    }
  }
  if (v < blocks) {
    __m256i acc = _mm256_setzero_si256(), acc_hi = acc;
    const uint32_t* base = x + 4 * v + s;
    const uint32_t i0 = 4 * v > l ? 4 * v - l : 0, i1 = 4 * v + 3 < s ? 4 * v + 3 : s;
    for (uint32_t i = i0; i <= i1; ++i) add_products<wide>(acc, acc_hi, _mm256_set1_epi64x(S[i]), widen(base - i));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(lo + 4 * v), acc);
    if constexpr (wide) _mm256_storeu_si256(reinterpret_cast<__m256i*>(hi + 4 * v), acc_hi);
  }
}

// lo[0 .. n) := the 64-bit sums of a^2, n = 2d + 1, d < rows_kernel_max (wide
// as for product_sums), each cross product formed once: coefficient k sums
// a_i (2 a_(k-i)) over i < k / 2 and a_(k/2)^2, so block v, K = 4v, takes
// every i < K / 2 on all four lanes and i = K / 2, K / 2 + 1 on the lanes
// where they count (the rest zero or the square).
template <bool wide>
__attribute__((target("avx2"))) inline void square_sums(const Field& F, uint64_t* lo, uint64_t* hi, const uint32_t* a,
                                                         uint32_t d) {
  const uint32_t n = 2 * d + 1;
  const uint32_t blocks = (n + 3) / 4;
  // x[j] = a_j and y[j] = 2 a_j mod p, zero at -1 and from d + 1 to past
  // the last block's reach.
  uint32_t xs[product_sums_room + 16], ys[product_sums_room + 16];
  uint32_t* x = xs + 1;
  uint32_t* y = ys + 1;
  const uint32_t width = 4 * blocks + 5;
  for (uint32_t j = 0; j < width; j += 8) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(xs + j), _mm256_setzero_si256());
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(ys + j), _mm256_setzero_si256());
  }
  for (uint32_t j = 0; j <= d; ++j) {
    x[j] = a[j];
    y[j] = field_add(F, a[j], a[j]);
  }
  for (uint32_t v = 0; v < blocks; ++v) {
    const uint32_t K = 4 * v, half = 2 * v;
    __m256i acc = _mm256_setzero_si256(), acc_hi = acc;
    // Only a_i with K - d <= i meet a partner within a's degree here.
    const uint32_t i0 = K > d ? K - d : 0, i1 = half < d + 1 ? half : d + 1;
    uint32_t i = i0;
    if constexpr (wide) {
      for (; i + 4 <= i1; i += 4) {
        const uint32_t* b = y + K - i;
        add_sum<true>(acc, acc_hi,
                      four_products(_mm256_set1_epi64x(x[i]), widen(b), _mm256_set1_epi64x(x[i + 1]), widen(b - 1),
                                    _mm256_set1_epi64x(x[i + 2]), widen(b - 2), _mm256_set1_epi64x(x[i + 3]),
                                    widen(b - 3)));
      }
    }
    for (; i < i1; ++i) add_products<wide>(acc, acc_hi, _mm256_set1_epi64x(x[i]), widen(y + K - i));
    if (half <= d) {
      // i = K / 2: lane 0 its square, lanes 1 .. 3 its cross products.
      const __m256i first = _mm256_blend_epi32(widen(y + half), widen(x + half), 0x03);
      add_products<wide>(acc, acc_hi, _mm256_set1_epi64x(x[half]), first);
      // i = K / 2 + 1: lane 2 its square, lane 3 a cross product.
      const __m256i second = _mm256_blend_epi32(widen(y + half - 1), widen(x + half - 1), 0x30);
      add_products<wide>(acc, acc_hi, _mm256_set1_epi64x(x[half + 1]),
                         _mm256_and_si256(second, _mm256_setr_epi64x(0, 0, -1, -1)));
    }
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(lo + K), acc);
    if constexpr (wide) _mm256_storeu_si256(reinterpret_cast<__m256i*>(hi + K), acc_hi);
  }
}

// One sum reduced modulo p; wide, hi holds the high halves: (hi mod p) 2^32 +
// lo stays below 2^64.
template <bool wide>
inline uint32_t reduce(const Field& F, uint64_t lo, uint64_t hi) {
  if constexpr (wide) return field_reduce(F, (static_cast<uint64_t>(field_reduce(F, hi)) << 32) + lo);
  return field_reduce(F, lo);
}

// Whether sums of `terms` <= 4096 products of residues stay below 2^52,
// where reduce_sums takes them four at a time in vector lanes.
inline bool sums_fit_lanes(const Field& F, uint64_t terms) {
  const uint64_t top = static_cast<uint64_t>(F.p - 1) * (F.p - 1);
  return terms <= 4096 && (top == 0 || terms <= ((uint64_t{1} << 52) - 1) / top);
}

// x mod p in each lane for a sum x that fits lanes: x is exact in a double,
// x / p rounded is within one of the quotient q, and one correction each way finishes x - q p (q < 2^32: below 2^52 / p, and
// below 4096 p for p < 2^20). The same residues as field_reduce.
__attribute__((target("avx2"))) inline __m128i reduce_lanes(const Field& F, __m256i x) {
  const __m256i magic = _mm256_set1_epi64x(0x4330000000000000);  // 2^52 as a double
  const __m256d magic_d = _mm256_castsi256_pd(magic);
  const __m256d xd = _mm256_sub_pd(_mm256_castsi256_pd(_mm256_or_si256(x, magic)), magic_d);
  const __m256d qd = _mm256_floor_pd(_mm256_mul_pd(xd, _mm256_set1_pd(F.inverse)));
  const __m256i q = _mm256_sub_epi64(_mm256_castpd_si256(_mm256_add_pd(qd, magic_d)), magic);
  const __m256i p = _mm256_set1_epi64x(F.p);
  __m256i r = _mm256_sub_epi64(x, _mm256_mul_epu32(q, p));
  r = _mm256_add_epi64(r, _mm256_and_si256(_mm256_cmpgt_epi64(_mm256_setzero_si256(), r), p));
  r = _mm256_sub_epi64(r, _mm256_andnot_si256(_mm256_cmpgt_epi64(p, r), p));
  const __m256i packed = _mm256_permutevar8x32_epi32(r, _mm256_setr_epi32(0, 2, 4, 6, 1, 3, 5, 7));
  return _mm256_castsi256_si128(packed);
}

// z[0 .. n) := the sums lo[0 .. n) (wide: with their high halves hi) reduced;
// lanes (sums_fit_lanes, never wide) takes four at a time, reading lo up to
// whole vectors.
template <bool wide>
__attribute__((target("avx2"))) inline void reduce_sums(const Field& F, uint32_t* z, const uint64_t* lo,
                                                         const uint64_t* hi, uint32_t n, bool lanes) {
  if (!wide && lanes) {
    uint32_t k = 0;
    for (; k + 4 <= n; k += 4)
      _mm_storeu_si128(reinterpret_cast<__m128i*>(z + k),
                       reduce_lanes(F, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(lo + k))));
    if (k < n) {
      alignas(16) uint32_t t[4];
      _mm_store_si128(reinterpret_cast<__m128i*>(t),
                      reduce_lanes(F, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(lo + k))));
      for (uint32_t j = 0; k + j < n; ++j) z[k + j] = t[j];
    }
    return;
  }
  for (uint32_t k = 0; k < n; ++k) z[k] = reduce<wide>(F, lo[k], hi[k]);
}

}  // namespace kelbo::row_sums

// The baby-step combinations on AVX-512 lanes with 52-bit multiply-adds. A
// strip row, 16 words, is loaded once per step for every row of a block and
// split into 8 columns (even words) and 8 more (odd words) in 64-bit lanes.
// Where every product is below 2^52 (p <= 2^26) one low multiply-add per
// product is exact; otherwise the low and the high 52-bit halves of each
// product go to sums of their own, the low sums folded into the high ones
// before they could pass 64 bits. A table of 16-bit words is widened to the
// same lanes as it is loaded.
#include "kernels/comp_combine.hpp"

#if defined(__x86_64__)
// GCC 12 makes the undefined operands of its AVX-512 intrinsics from
// themselves, which -W(maybe-)uninitialized reports wherever they are
// inlined.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"
#endif
#include <immintrin.h>
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

#define KELBO_AVX512 __attribute__((target("avx512f,avx512ifma")))

namespace kelbo {
namespace {

constexpr uint32_t low_rows = 12;  // 24 sums, 2 table vectors, a mask, 1 coefficient
constexpr uint32_t pair_rows = 6;  // 24 sums likewise
constexpr uint32_t fold_steps = 4095;  // low halves below 2^52 added to a folded sum (below 2^52) stay within 64 bits

// A coefficient in every 64-bit lane, high half zero.
KELBO_AVX512 inline __m512i coefficient(const uint32_t* a) {
  return _mm512_maskz_set1_epi32(0x5555, static_cast<int>(*a));
}

// A strip row's even and odd words (columns 0..7 and 8..15) in 64-bit lanes,
// from a table of either width.
KELBO_AVX512 inline void load_row(const uint32_t* s, __m512i& even, __m512i& odd) {
  const __m512i v = _mm512_loadu_si512(s);
  even = _mm512_and_si512(v, _mm512_set1_epi64(0xFFFFFFFF));
  odd = _mm512_srli_epi64(v, 32);
}
KELBO_AVX512 inline void load_row(const uint16_t* s, __m512i& even, __m512i& odd) {
  const __m512i v = _mm512_cvtepu16_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(s)));
  even = _mm512_and_si512(v, _mm512_set1_epi64(0xFFFFFFFF));
  odd = _mm512_srli_epi64(v, 32);
}

// What the lanes' reductions modulo p need: p and 1/p as doubles, 2^51 and
// 2^52 modulo p.
struct Reducer {
  __m512d p, inverse;
  __m512i two51, two52;
};

KELBO_AVX512 inline Reducer reducer(const Field& F) {
  return {_mm512_set1_pd(static_cast<double>(F.p)), _mm512_set1_pd(1.0 / F.p),
          _mm512_set1_epi64(static_cast<int64_t>(field_reduce(F, uint64_t{1} << 51))),
          _mm512_set1_epi64(static_cast<int64_t>(field_reduce(F, uint64_t{1} << 52)))};
}

// x < 2^64 as x mod 2^51 + (x >> 51) (2^51 mod p), below 2^52.
KELBO_AVX512 inline __m512i fold(const Reducer& Z, __m512i x) {
  return _mm512_madd52lo_epu64(_mm512_and_si512(x, _mm512_set1_epi64((int64_t{1} << 51) - 1)),
                               _mm512_srli_epi64(x, 51), Z.two51);
}

// y mod p for y < 2^52, as a double: y - p floor(y / p) is exact by a fused
// multiply-add, and the quotient from the rounded 1/p is off by at most one.
KELBO_AVX512 inline __m512d reduce(const Reducer& Z, __m512i y) {
  const __m512i magic = _mm512_set1_epi64(0x4330000000000000);  // 2^52 as a double's bits
  const __m512d d = _mm512_sub_pd(_mm512_castsi512_pd(_mm512_or_si512(y, magic)), _mm512_castsi512_pd(magic));
  const __m512d q = _mm512_roundscale_pd(_mm512_mul_pd(d, Z.inverse), _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC);
  __m512d r = _mm512_fnmadd_pd(q, Z.p, d);
  r = _mm512_mask_add_pd(r, _mm512_cmp_pd_mask(r, _mm512_setzero_pd(), _CMP_LT_OQ), r, Z.p);
  return _mm512_mask_sub_pd(r, _mm512_cmp_pd_mask(r, Z.p, _CMP_GE_OQ), r, Z.p);
}

// r (an integral double below 2^52) in 64-bit lanes.
KELBO_AVX512 inline __m512i lanes(__m512d r) {
  const __m512i magic = _mm512_set1_epi64(0x4330000000000000);
  return _mm512_xor_si512(_mm512_castpd_si512(_mm512_add_pd(r, _mm512_castsi512_pd(magic))), magic);
}

KELBO_AVX512 inline void store8(uint32_t* out, __m512d r) {
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), _mm512_cvttpd_epi32(r));
}

// C rows 0 .. R-1 (stride `padded`), columns 0 .. 15 := the sums of rows
// 0 .. R-1 of A (k each) over the strip S, reduced.
template <uint32_t R, class Word>
KELBO_AVX512 void strip_low(const Reducer& Z, uint32_t* C, uint64_t padded, const uint32_t* A, uint32_t k,
                            const Word* S) {
  __m512i acc[R][2];
  for (uint32_t r = 0; r < R; ++r) acc[r][0] = acc[r][1] = _mm512_setzero_si512();
  for (uint32_t j = 0; j < k; ++j) {
    __m512i even, odd;
    load_row(S + static_cast<uint64_t>(j) * comp_strip, even, odd);
    for (uint32_t r = 0; r < R; ++r) {
      const __m512i a = coefficient(A + static_cast<uint64_t>(r) * k + j);
      acc[r][0] = _mm512_madd52lo_epu64(acc[r][0], a, even);
      acc[r][1] = _mm512_madd52lo_epu64(acc[r][1], a, odd);
    }
  }
  for (uint32_t r = 0; r < R; ++r)
    for (uint32_t v = 0; v < 2; ++v) store8(C + r * padded + 8 * v, reduce(Z, fold(Z, acc[r][v])));
}

// The same from sums lo + 2^52 hi, lo below 2^52.
template <uint32_t R, class Word>
KELBO_AVX512 void strip_pair(const Reducer& Z, uint32_t* C, uint64_t padded, const uint32_t* A, uint32_t k,
                             const Word* S) {
  const __m512i low52 = _mm512_set1_epi64((uint64_t{1} << 52) - 1);
  __m512i l[R][2], h[R][2];
  for (uint32_t r = 0; r < R; ++r) l[r][0] = l[r][1] = h[r][0] = h[r][1] = _mm512_setzero_si512();
  for (uint32_t j0 = 0; j0 < k; j0 += fold_steps) {
    const uint32_t end = k - j0 < fold_steps ? k : j0 + fold_steps;
    for (uint32_t j = j0; j < end; ++j) {
      __m512i even, odd;
      load_row(S + static_cast<uint64_t>(j) * comp_strip, even, odd);
      for (uint32_t r = 0; r < R; ++r) {
        const __m512i a = coefficient(A + static_cast<uint64_t>(r) * k + j);
        l[r][0] = _mm512_madd52lo_epu64(l[r][0], a, even);
        h[r][0] = _mm512_madd52hi_epu64(h[r][0], a, even);
        l[r][1] = _mm512_madd52lo_epu64(l[r][1], a, odd);
        h[r][1] = _mm512_madd52hi_epu64(h[r][1], a, odd);
      }
    }
    for (uint32_t r = 0; r < R; ++r)
      for (uint32_t v = 0; v < 2; ++v) {
        h[r][v] = _mm512_add_epi64(h[r][v], _mm512_srli_epi64(l[r][v], 52));
        l[r][v] = _mm512_and_si512(l[r][v], low52);
      }
  }
  // (hi mod p) (2^52 mod p) + (lo mod p) is below 2^63.
  for (uint32_t r = 0; r < R; ++r)
    for (uint32_t v = 0; v < 2; ++v) {
      const __m512i high = lanes(reduce(Z, fold(Z, h[r][v]))), low = lanes(reduce(Z, l[r][v]));
      const __m512i sum = _mm512_add_epi64(_mm512_mul_epu32(high, Z.two52), low);
      store8(C + r * padded + 8 * v, reduce(Z, fold(Z, sum)));
    }
}

// Every strip in turn, outermost, so the table is read from memory once; the
// rows of A in blocks over it.
template <bool low, class Word>
KELBO_AVX512 void combine(const Field& F, uint32_t* C, const uint32_t* A, uint32_t rows, uint32_t k,
                          const Word* B, uint32_t m, uint32_t n) {
  constexpr uint32_t most = low ? low_rows : pair_rows;
  const uint64_t padded = comp_padded(n);
  const Reducer Z = reducer(F);
  for (uint64_t c0 = 0; c0 < padded; c0 += comp_strip) {
    const Word* S = B + c0 * m;
    for (uint32_t r0 = 0; r0 < rows; r0 += most) {
      const uint32_t R = rows - r0 < most ? rows - r0 : most;
      uint32_t* Cr = C + r0 * padded + c0;
      const uint32_t* Ar = A + static_cast<uint64_t>(r0) * k;
      if constexpr (low) {
        switch (R) {
          case 1: strip_low<1>(Z, Cr, padded, Ar, k, S); break;
          case 2: strip_low<2>(Z, Cr, padded, Ar, k, S); break;
          case 3: strip_low<3>(Z, Cr, padded, Ar, k, S); break;
          case 4: strip_low<4>(Z, Cr, padded, Ar, k, S); break;
          case 5: strip_low<5>(Z, Cr, padded, Ar, k, S); break;
          case 6: strip_low<6>(Z, Cr, padded, Ar, k, S); break;
          case 7: strip_low<7>(Z, Cr, padded, Ar, k, S); break;
          case 8: strip_low<8>(Z, Cr, padded, Ar, k, S); break;
          case 9: strip_low<9>(Z, Cr, padded, Ar, k, S); break;
          case 10: strip_low<10>(Z, Cr, padded, Ar, k, S); break;
          case 11: strip_low<11>(Z, Cr, padded, Ar, k, S); break;
          default: strip_low<12>(Z, Cr, padded, Ar, k, S); break;
        }
      } else {
        switch (R) {
          case 1: strip_pair<1>(Z, Cr, padded, Ar, k, S); break;
          case 2: strip_pair<2>(Z, Cr, padded, Ar, k, S); break;
          case 3: strip_pair<3>(Z, Cr, padded, Ar, k, S); break;
          case 4: strip_pair<4>(Z, Cr, padded, Ar, k, S); break;
          case 5: strip_pair<5>(Z, Cr, padded, Ar, k, S); break;
          default: strip_pair<6>(Z, Cr, padded, Ar, k, S); break;
        }
      }
    }
  }
}

// One low multiply-add is exact for products below 2^52, and k of them stay
// within 64 bits.
template <class Word>
void combine_either(const Field& F, uint32_t* C, const uint32_t* A, uint32_t rows, uint32_t k, const Word* B,
                    uint32_t m, uint32_t n) {
  if (!comp_combine_halves_by(F, true, k)) {
    combine<true>(F, C, A, rows, k, B, m, n);
  } else {
    combine<false>(F, C, A, rows, k, B, m, n);
  }
}

}  // namespace

void comp_combine_avx512(const Field& F, uint32_t* C, const uint32_t* A, uint32_t rows, uint32_t k,
                         const uint32_t* B, uint32_t m, uint32_t n) {
  combine_either(F, C, A, rows, k, B, m, n);
}

void comp_combine16_avx512(const Field& F, uint32_t* C, const uint32_t* A, uint32_t rows, uint32_t k,
                           const uint16_t* B, uint32_t m, uint32_t n) {
  combine_either(F, C, A, rows, k, B, m, n);
}

}  // namespace kelbo
#endif

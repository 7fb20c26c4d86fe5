// The baby-step combinations on AVX2 lanes. Half a strip row, 8 words, is
// loaded once per step for every row of a block: its even words are 4
// columns in 64-bit lanes as they stand (the multiply reads only the low
// halves) and its odd words 4 more after a shift. The sums stay in registers
// until the block is done with the strip. A table of 16-bit words is widened
// to the same lanes as it is loaded.
#include "kernels/comp_combine.hpp"

#if defined(__x86_64__)
#include <immintrin.h>

#define KELBO_AVX2 __attribute__((target("avx2")))

namespace kelbo {
namespace {

constexpr uint32_t narrow_rows = 6;  // 12 sums, 2 table vectors, 1 coefficient
constexpr uint32_t wide_rows = 2;    // 8 halves, 4 running sums, 2 table vectors, 1 coefficient

// A coefficient in the low half of every 64-bit lane (the high half is a
// copy, which the multiply does not read).
KELBO_AVX2 inline __m256i coefficient(const uint32_t* a) { return _mm256_set1_epi32(static_cast<int>(*a)); }

// Half a strip row, 8 words at s, from a table of either width: its 4 even
// and 4 odd words as the low halves of 64-bit lanes.
KELBO_AVX2 inline void load_half(const uint32_t* s, __m256i& low, __m256i& high) {
  low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s));
  high = _mm256_srli_epi64(low, 32);
}
KELBO_AVX2 inline void load_half(const uint16_t* s, __m256i& low, __m256i& high) {
  low = _mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s)));
  high = _mm256_srli_epi64(low, 32);
}

// Sums of rows r0 .. r0 + R - 1 over half h of a strip S (k rows):
// out[r][0 .. 3] columns 4h .. 4h + 3, out[r][4 .. 7] columns 8 + 4h ...
template <uint32_t R, class Word>
KELBO_AVX2 void half_narrow(uint64_t (*out)[8], const uint32_t* A, uint32_t k, const Word* S) {
  __m256i acc[R][2];
  for (uint32_t r = 0; r < R; ++r) acc[r][0] = acc[r][1] = _mm256_setzero_si256();
  for (uint32_t j = 0; j < k; ++j) {
    __m256i v, odd;
    load_half(S + static_cast<uint64_t>(j) * comp_strip, v, odd);
    for (uint32_t r = 0; r < R; ++r) {
      const __m256i a = coefficient(A + static_cast<uint64_t>(r) * k + j);
      acc[r][0] = _mm256_add_epi64(acc[r][0], _mm256_mul_epu32(a, v));
      acc[r][1] = _mm256_add_epi64(acc[r][1], _mm256_mul_epu32(a, odd));
    }
  }
  for (uint32_t r = 0; r < R; ++r) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out[r]), acc[r][0]);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out[r] + 4), acc[r][1]);
  }
}

// The same where sums may pass 64 bits: four products (each below 2^62) are
// added before their low and high 32-bit halves join sums of their own.
template <uint32_t R, class Word>
KELBO_AVX2 void half_wide(uint64_t (*lo)[8], uint64_t (*hi)[8], const uint32_t* A, uint32_t k, const Word* S) {
  const __m256i low32 = _mm256_set1_epi64x(0xFFFFFFFF);
  __m256i l[R][2], h[R][2], s[R][2];
  for (uint32_t r = 0; r < R; ++r) l[r][0] = l[r][1] = h[r][0] = h[r][1] = _mm256_setzero_si256();
  for (uint32_t j0 = 0; j0 < k; j0 += 4) {
    const uint32_t end = k - j0 < 4 ? k : j0 + 4;
    for (uint32_t r = 0; r < R; ++r) s[r][0] = s[r][1] = _mm256_setzero_si256();
    for (uint32_t j = j0; j < end; ++j) {
      __m256i v, odd;
      load_half(S + static_cast<uint64_t>(j) * comp_strip, v, odd);
      for (uint32_t r = 0; r < R; ++r) {
        const __m256i a = coefficient(A + static_cast<uint64_t>(r) * k + j);
        s[r][0] = _mm256_add_epi64(s[r][0], _mm256_mul_epu32(a, v));
        s[r][1] = _mm256_add_epi64(s[r][1], _mm256_mul_epu32(a, odd));
      }
    }
    for (uint32_t r = 0; r < R; ++r)
      for (uint32_t v = 0; v < 2; ++v) {
        l[r][v] = _mm256_add_epi64(l[r][v], _mm256_and_si256(s[r][v], low32));
        h[r][v] = _mm256_add_epi64(h[r][v], _mm256_srli_epi64(s[r][v], 32));
      }
  }
  for (uint32_t r = 0; r < R; ++r) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(lo[r]), l[r][0]);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(lo[r] + 4), l[r][1]);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(hi[r]), h[r][0]);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(hi[r] + 4), h[r][1]);
  }
}

// Column of word i of half h's sums.
inline uint32_t column(uint32_t h, uint32_t i) { return i < 4 ? 4 * h + i : 8 + 4 * h + (i - 4); }

template <uint32_t R, class Word>
void block_narrow(const Field& F, uint32_t* C, uint64_t padded, const uint32_t* A, uint32_t k, const Word* S,
                  uint64_t c0) {
  uint64_t s[R][8];
  for (uint32_t h = 0; h < 2; ++h) {
    half_narrow<R>(s, A, k, S + 8 * h);
    for (uint32_t r = 0; r < R; ++r)
      for (uint32_t i = 0; i < 8; ++i) C[r * padded + c0 + column(h, i)] = field_reduce(F, s[r][i]);
  }
}

template <uint32_t R, class Word>
void block_wide(const Field& F, uint32_t* C, uint64_t padded, const uint32_t* A, uint32_t k, const Word* S,
                uint64_t c0) {
  uint64_t lo[R][8], hi[R][8];
  for (uint32_t h = 0; h < 2; ++h) {
    half_wide<R>(lo, hi, A, k, S + 8 * h);
    for (uint32_t r = 0; r < R; ++r)
      for (uint32_t i = 0; i < 8; ++i)
        C[r * padded + c0 + column(h, i)] =
            field_reduce(F, field_reduce(F, hi[r][i]) * F.two32 + field_reduce(F, lo[r][i]));
  }
}

// Rows of A in blocks of `most` (then one block of the rest), each over every
// strip while the block's coefficients stay in cache; the strip loop is
// outermost so the table is read from memory once.
template <bool wide, class Word>
void combine(const Field& F, uint32_t* C, const uint32_t* A, uint32_t rows, uint32_t k, const Word* B,
             uint32_t m, uint32_t n) {
  constexpr uint32_t most = wide ? wide_rows : narrow_rows;
  const uint64_t padded = comp_padded(n);
  for (uint64_t c0 = 0; c0 < padded; c0 += comp_strip) {
    const Word* S = B + c0 * m;
    for (uint32_t r0 = 0; r0 < rows; r0 += most) {
      const uint32_t R = rows - r0 < most ? rows - r0 : most;
      uint32_t* Cr = C + r0 * padded;
      const uint32_t* Ar = A + static_cast<uint64_t>(r0) * k;
      if constexpr (wide) {
        if (R == 2) block_wide<2>(F, Cr, padded, Ar, k, S, c0);
        else block_wide<1>(F, Cr, padded, Ar, k, S, c0);
      } else {
        switch (R) {
          case 1: block_narrow<1>(F, Cr, padded, Ar, k, S, c0); break;
          case 2: block_narrow<2>(F, Cr, padded, Ar, k, S, c0); break;
          case 3: block_narrow<3>(F, Cr, padded, Ar, k, S, c0); break;
          case 4: block_narrow<4>(F, Cr, padded, Ar, k, S, c0); break;
          case 5: block_narrow<5>(F, Cr, padded, Ar, k, S, c0); break;
          default: block_narrow<6>(F, Cr, padded, Ar, k, S, c0); break;
        }
      }
    }
  }
}

template <class Word>
void combine_either(const Field& F, uint32_t* C, const uint32_t* A, uint32_t rows, uint32_t k, const Word* B,
                    uint32_t m, uint32_t n) {
  if (comp_combine_wide(F, k)) {
    combine<true>(F, C, A, rows, k, B, m, n);
  } else {
    combine<false>(F, C, A, rows, k, B, m, n);
  }
}

}  // namespace

void comp_combine_avx2(const Field& F, uint32_t* C, const uint32_t* A, uint32_t rows, uint32_t k, const uint32_t* B,
                       uint32_t m, uint32_t n) {
  combine_either(F, C, A, rows, k, B, m, n);
}

void comp_combine16_avx2(const Field& F, uint32_t* C, const uint32_t* A, uint32_t rows, uint32_t k,
                         const uint16_t* B, uint32_t m, uint32_t n) {
  combine_either(F, C, A, rows, k, B, m, n);
}

}  // namespace kelbo
#endif

// The baby-step combinations on AVX2 lanes: each B entry is widened to a
// 64-bit lane once and multiplied by the coefficient of every row, with the
// sums held in registers until a strip of columns is done.
#include "kernels/comp_combine.hpp"

#if defined(__x86_64__)
#include <immintrin.h>

namespace kelbo {
namespace {

__attribute__((target("avx2"))) inline __m256i widen(const uint32_t* p) {
  return _mm256_cvtepu32_epi64(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
}

// Rows 0 .. R-1 (R at most 4) of C for columns c .. c + 7: narrow sums.
template <uint32_t R>
__attribute__((target("avx2"))) void strip8(uint64_t (*out)[8], const uint32_t* A, uint32_t m, const uint32_t* B,
                                            uint32_t n, uint32_t c) {
  __m256i acc[R][2];
  for (uint32_t r = 0; r < R; ++r) acc[r][0] = acc[r][1] = _mm256_setzero_si256();
  for (uint32_t j = 0; j < m; ++j) {
    const uint32_t* b = B + static_cast<uint64_t>(j) * n + c;
    const __m256i b0 = widen(b), b1 = widen(b + 4);
    for (uint32_t r = 0; r < R; ++r) {
      const __m256i a = _mm256_set1_epi64x(A[static_cast<uint64_t>(r) * m + j]);
      acc[r][0] = _mm256_add_epi64(acc[r][0], _mm256_mul_epu32(a, b0));
      acc[r][1] = _mm256_add_epi64(acc[r][1], _mm256_mul_epu32(a, b1));
    }
  }
  for (uint32_t r = 0; r < R; ++r) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out[r]), acc[r][0]);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out[r] + 4), acc[r][1]);
  }
}

// The same for columns c .. c + 3 with the low and high halves of every
// product summed apart, for sums that could pass 64 bits.
template <uint32_t R>
__attribute__((target("avx2"))) void strip4_wide(uint64_t (*lo)[4], uint64_t (*hi)[4], const uint32_t* A, uint32_t m,
                                                 const uint32_t* B, uint32_t n, uint32_t c) {
  const __m256i low32 = _mm256_set1_epi64x(0xFFFFFFFF);
  __m256i l[R], h[R];
  for (uint32_t r = 0; r < R; ++r) l[r] = h[r] = _mm256_setzero_si256();
  for (uint32_t j = 0; j < m; ++j) {
    const __m256i b = widen(B + static_cast<uint64_t>(j) * n + c);
    for (uint32_t r = 0; r < R; ++r) {
      const __m256i t = _mm256_mul_epu32(_mm256_set1_epi64x(A[static_cast<uint64_t>(r) * m + j]), b);
      l[r] = _mm256_add_epi64(l[r], _mm256_and_si256(t, low32));
      h[r] = _mm256_add_epi64(h[r], _mm256_srli_epi64(t, 32));
    }
  }
  for (uint32_t r = 0; r < R; ++r) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(lo[r]), l[r]);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(hi[r]), h[r]);
  }
}

template <uint32_t R>
void combine_rows(const Field& F, uint32_t* C, const uint32_t* A, uint32_t m, const uint32_t* B, uint32_t n,
                  bool wide) {
  const uint32_t full = wide ? n / 4 * 4 : n / 8 * 8;
  if (!wide) {
    uint64_t s[R][8];
    for (uint32_t c = 0; c < full; c += 8) {
      strip8<R>(s, A, m, B, n, c);
      for (uint32_t r = 0; r < R; ++r)
        for (uint32_t k = 0; k < 8; ++k) C[static_cast<uint64_t>(r) * n + c + k] = field_reduce(F, s[r][k]);
    }
  } else {
    uint64_t lo[R][4], hi[R][4];
    for (uint32_t c = 0; c < full; c += 4) {
      strip4_wide<R>(lo, hi, A, m, B, n, c);
      for (uint32_t r = 0; r < R; ++r)
        for (uint32_t k = 0; k < 4; ++k)
          C[static_cast<uint64_t>(r) * n + c + k] =
              field_reduce(F, field_reduce(F, hi[r][k]) * F.two32 + field_reduce(F, lo[r][k]));
    }
  }
  if (full == n) return;
  // The last few columns, plainly.
  for (uint32_t r = 0; r < R; ++r) {
    for (uint32_t c = full; c < n; ++c) {
      uint64_t l = 0, h = 0;
      for (uint32_t j = 0; j < m; ++j) {
        const uint64_t t = static_cast<uint64_t>(A[static_cast<uint64_t>(r) * m + j]) * B[static_cast<uint64_t>(j) * n + c];
        l += static_cast<uint32_t>(t);
        h += t >> 32;
      }
      C[static_cast<uint64_t>(r) * n + c] = field_reduce(F, field_reduce(F, h) * F.two32 + field_reduce(F, l));
    }
  }
}

}  // namespace

void comp_combine_avx2(const Field& F, uint32_t* C, const uint32_t* A, uint32_t rows, uint32_t m,
                       const uint32_t* B, uint32_t n, bool wide) {
  switch (rows) {
    case 1: combine_rows<1>(F, C, A, m, B, n, wide); break;
    case 2: combine_rows<2>(F, C, A, m, B, n, wide); break;
    case 3: combine_rows<3>(F, C, A, m, B, n, wide); break;
    default: combine_rows<4>(F, C, A, m, B, n, wide); break;
  }
}

}  // namespace kelbo
#else
namespace kelbo {
// Never called: CpuFeatures::avx2 stays off where the processor has no AVX2.
void comp_combine_avx2(const Field&, uint32_t*, const uint32_t*, uint32_t, uint32_t, const uint32_t*, uint32_t, bool) {}
}  // namespace kelbo
#endif

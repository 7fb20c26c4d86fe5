// The schoolbook product on AVX2 lanes: sixteen result coefficients at a time
// held in four registers of 64-bit sums, so each product costs a fraction of
// a multiplication and nothing goes through memory until the block is done.
#include "kernels/mul_schoolbook.hpp"

#if defined(__x86_64__)
#include <immintrin.h>

namespace kelbo {
namespace {

constexpr uint32_t block = 16;  // result coefficients per pass

// Sum of S_i * W[s - i + t] for t = 0 .. 15 into lo (and, split into 32-bit
// halves when the sums could pass 64 bits, into hi).
template <bool wide>
__attribute__((target("avx2"))) inline void block_sums(const uint32_t* S, uint32_t s, const uint32_t* W,
                                                        uint64_t* lo, uint64_t* hi) {
  __m256i a0 = _mm256_setzero_si256(), a1 = a0, a2 = a0, a3 = a0;
  __m256i h0 = a0, h1 = a0, h2 = a0, h3 = a0;
  const __m256i low_half = _mm256_set1_epi64x(0xFFFFFFFF);
  for (uint32_t i = 0; i <= s; ++i) {
    const __m256i si = _mm256_set1_epi64x(S[i]);
    const uint32_t* w = W + (s - i);
    const __m256i w0 = _mm256_cvtepu32_epi64(_mm_loadu_si128(reinterpret_cast<const __m128i*>(w)));
    const __m256i w1 = _mm256_cvtepu32_epi64(_mm_loadu_si128(reinterpret_cast<const __m128i*>(w + 4)));
    const __m256i w2 = _mm256_cvtepu32_epi64(_mm_loadu_si128(reinterpret_cast<const __m128i*>(w + 8)));
    const __m256i w3 = _mm256_cvtepu32_epi64(_mm_loadu_si128(reinterpret_cast<const __m128i*>(w + 12)));
    const __m256i p0 = _mm256_mul_epu32(si, w0), p1 = _mm256_mul_epu32(si, w1);
    const __m256i p2 = _mm256_mul_epu32(si, w2), p3 = _mm256_mul_epu32(si, w3);
    if constexpr (wide) {
      a0 = _mm256_add_epi64(a0, _mm256_and_si256(p0, low_half));
      a1 = _mm256_add_epi64(a1, _mm256_and_si256(p1, low_half));
      a2 = _mm256_add_epi64(a2, _mm256_and_si256(p2, low_half));
      a3 = _mm256_add_epi64(a3, _mm256_and_si256(p3, low_half));
      h0 = _mm256_add_epi64(h0, _mm256_srli_epi64(p0, 32));
      h1 = _mm256_add_epi64(h1, _mm256_srli_epi64(p1, 32));
      h2 = _mm256_add_epi64(h2, _mm256_srli_epi64(p2, 32));
      h3 = _mm256_add_epi64(h3, _mm256_srli_epi64(p3, 32));
    } else {
      a0 = _mm256_add_epi64(a0, p0);
      a1 = _mm256_add_epi64(a1, p1);
      a2 = _mm256_add_epi64(a2, p2);
      a3 = _mm256_add_epi64(a3, p3);
    }
  }
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(lo), a0);
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(lo + 4), a1);
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(lo + 8), a2);
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(lo + 12), a3);
  if constexpr (wide) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(hi), h0);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(hi + 4), h1);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(hi + 8), h2);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(hi + 12), h3);
  }
}

template <bool wide>
__attribute__((target("avx2"))) void schoolbook_blocks(const Field& F, uint32_t* z, const uint32_t* S, uint32_t s,
                                                       const uint32_t* L, uint32_t l) {
  // W is the stretch L[k - s .. k + 15] of one block, zero outside 0 .. l, so
  // the inner loop needs no bounds.
  uint32_t W[schoolbook_cutoff + block];
  uint64_t lo[block], hi[block];
  const uint32_t n = s + l + 1;
  for (uint32_t k = 0; k < n; k += block) {
    for (uint32_t u = 0; u < s + block; ++u) {
      const int64_t j = static_cast<int64_t>(k) - s + u;
      W[u] = j >= 0 && j <= static_cast<int64_t>(l) ? L[j] : 0;
    }
    block_sums<wide>(S, s, W, lo, hi);
    const uint32_t end = n - k < block ? n - k : block;
    for (uint32_t t = 0; t < end; ++t) {
      if constexpr (wide) {
        z[k + t] = field_reduce(F, field_reduce(F, hi[t]) * F.two32 + field_reduce(F, lo[t]));
      } else {
        z[k + t] = field_reduce(F, lo[t]);
      }
    }
  }
}

}  // namespace

void schoolbook_avx2(const Field& F, uint32_t* z, const uint32_t* S, uint32_t s, const uint32_t* L, uint32_t l,
                     bool wide) {
  if (wide) {
    schoolbook_blocks<true>(F, z, S, s, L, l);
  } else {
    schoolbook_blocks<false>(F, z, S, s, L, l);
  }
}

}  // namespace kelbo
#else
namespace kelbo {
// Never called: CpuFeatures::avx2 stays off where the processor has no AVX2.
void schoolbook_avx2(const Field&, uint32_t*, const uint32_t*, uint32_t, const uint32_t*, uint32_t, bool) {}
}  // namespace kelbo
#endif

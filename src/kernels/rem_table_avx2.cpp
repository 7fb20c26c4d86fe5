// Remainders by a table of powers on AVX2 lanes: row i of the table times
// the coefficient a_(m+i), four products to a vector, added into 64-bit sums
// of the m result coefficients that stay in L1 until the end.
#include "kernels/rem_table.hpp"

#if defined(__x86_64__)
#include <immintrin.h>

namespace kelbo {
namespace {

__attribute__((target("avx2"))) inline __m256i widen(const uint32_t* p) {
  return _mm256_cvtepu32_epi64(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
}

template <bool wide>
__attribute__((target("avx2"))) void rem_rows(const Field& F, uint32_t* d, const uint32_t* a, uint32_t n,
                                              const uint32_t* rows, uint32_t m) {
  const uint32_t w = (m + 3) / 4;
  uint64_t lo[rem_table_max_degree + 4], hi[rem_table_max_degree + 4];
  for (uint32_t j = 0; j < m; ++j) {
    lo[j] = a[j];
    hi[j] = 0;
  }
  for (uint32_t j = m; j < 4 * w; ++j) lo[j] = hi[j] = 0;
  const __m256i low_half = _mm256_set1_epi64x(0xFFFFFFFF);
  const uint32_t terms = n - m + 1;
  for (uint32_t i = 0; i < terms; ++i) {
    const uint64_t c = a[m + i];
    if (c == 0) continue;
    const __m256i cv = _mm256_set1_epi64x(static_cast<long long>(c));
    const uint32_t* row = rows + static_cast<uint64_t>(i) * m;
    for (uint32_t v = 0; v < w; ++v) {
      // Past column m the lanes read the next row (the table keeps padding
      // after its last) and land in sums nobody reads.
      const __m256i t = _mm256_mul_epu32(cv, widen(row + 4 * v));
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
  for (uint32_t j = 0; j < m; ++j) {
    if constexpr (wide) {
      d[j] = field_reduce(F, (static_cast<uint64_t>(field_reduce(F, hi[j])) << 32) + lo[j]);
    } else {
      d[j] = field_reduce(F, lo[j]);
    }
  }
}

}  // namespace

void rem_by_table_avx2(const Field& F, uint32_t* d, const uint32_t* a, uint32_t n, const uint32_t* rows, uint32_t m,
                       bool wide) {
  if (wide) {
    rem_rows<true>(F, d, a, n, rows, m);
  } else {
    rem_rows<false>(F, d, a, n, rows, m);
  }
}

}  // namespace kelbo
#else
namespace kelbo {
// Never called: CpuFeatures::avx2 stays off where the processor has no AVX2.
void rem_by_table_avx2(const Field&, uint32_t*, const uint32_t*, uint32_t, const uint32_t*, uint32_t, bool) {}
}  // namespace kelbo
#endif

// Remainders by a table of powers on AVX2 lanes: row i of the table times
// the coefficient a_(m+i), four products to a vector, added into 64-bit sums
// of the m result coefficients.
#include "kernels/rem_table.hpp"

#if defined(__x86_64__)
#include <immintrin.h>

#include "kernels/row_sums_avx2.hpp"

namespace kelbo {
namespace {

// The low coefficients of a, and then row i times a_(m+i) for each term, go
// into four sums held in a register at a time; the last vector of a row
// reads into the next row or the table's padding, into lanes nobody reads.
template <bool wide>
__attribute__((target("avx2"))) void rem_rows(const Field& F, uint32_t* d, const uint32_t* a, uint32_t n,
                                              const uint32_t* rows, uint32_t m) {
  const uint32_t w = (m + 3) / 4;
  uint32_t low[rem_table_max_degree + 8];
  for (uint32_t j = 0; j < m; ++j) low[j] = a[j];
  for (uint32_t j = m; j < 4 * w + 4; ++j) low[j] = 0;
  const uint32_t terms = n - m + 1;
  uint64_t lo[rem_table_max_degree + 8], hi[rem_table_max_degree + 8];
  // Two vectors a pass share each coefficient's broadcast (a last odd one
  // reads past the row too, into lanes nobody reads).
  for (uint32_t v = 0; v < w; v += 2) {
    __m256i acc0 = row_sums::widen(low + 4 * v), acc1 = row_sums::widen(low + 4 * v + 4);
    __m256i hi0 = _mm256_setzero_si256(), hi1 = hi0;
    const uint32_t* row = rows + 4 * v;
    for (uint32_t i = 0; i < terms; ++i, row += m) {
      const __m256i c = _mm256_set1_epi64x(a[m + i]);
      row_sums::add_products<wide>(acc0, hi0, c, row_sums::widen(row));
      row_sums::add_products<wide>(acc1, hi1, c, row_sums::widen(row + 4));
    }
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(lo + 4 * v), acc0);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(lo + 4 * v + 4), acc1);
    if constexpr (wide) {
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(hi + 4 * v), hi0);
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(hi + 4 * v + 4), hi1);
    }
  }
  // One residue and terms products below p^2 a sum.
  row_sums::reduce_sums<wide>(F, d, lo, hi, m, !wide && row_sums::sums_fit_lanes(F, uint64_t{terms} + 1));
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

// Remainders by a table of powers on AVX2 lanes: row i of the table times
// the coefficient a_(m+i), four products to a vector, added into 64-bit sums
// of the m result coefficients that stay in L1 until the end.
#include "kernels/rem_table.hpp"

#if defined(__x86_64__)
#include <immintrin.h>

#include "kernels/row_sums_avx2.hpp"

namespace kelbo {
namespace {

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
  const uint32_t terms = n - m + 1;
  // Past column m the lanes read the next row (the table keeps padding after
  // its last) and land in sums nobody reads.
  for (uint32_t i = 0; i < terms; ++i)
    if (a[m + i]) row_sums::add_row<wide>(lo, hi, a[m + i], rows + static_cast<uint64_t>(i) * m, w);
  for (uint32_t j = 0; j < m; ++j) d[j] = row_sums::reduce<wide>(F, lo[j], hi[j]);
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

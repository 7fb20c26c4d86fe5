// Products modulo a short divisor on AVX2 lanes: the rows of the product and
// then the rows of the table of powers go into the same 64-bit sums.
#include "kernels/mulmod_rows.hpp"

#if defined(__x86_64__)
#include <immintrin.h>

#include "kernels/row_sums_avx2.hpp"

namespace kelbo {
namespace {

using row_sums::add_products;
using row_sums::add_sum;
using row_sums::four_products;
using row_sums::widen;

constexpr uint32_t sums = row_sums::product_sums_room;

template <bool wide>
__attribute__((target("avx2"))) void mulmod_rows(const Field& F, uint32_t* d, const uint32_t* a, uint32_t da,
                                                 const uint32_t* b, uint32_t db, const uint32_t* rows, uint32_t m) {
  const uint32_t n = da + db + 1;
  alignas(32) uint64_t lo[sums], hi[sums];
  if (a == b && da == db) {
    row_sums::square_sums<wide>(F, lo, hi, a, da);
  } else {
    row_sums::product_sums<wide>(lo, hi, a, da, b, db);
  }
  const uint32_t terms = n > m ? n - m : 0;
  const bool lanes = !wide && row_sums::sums_fit_lanes(F, uint64_t{da < db ? da : db} + 1 + terms);
  if (n <= m) {
    row_sums::reduce_sums<wide>(F, d, lo, hi, n, lanes);
    for (uint32_t j = n; j < m; ++j) d[j] = 0;
    return;
  }
  // The top coefficients reduced, then their rows of x^k mod g added to the
  // low sums a block at a time (a block past m reads into the next row or
  // the table's padding, into lanes nobody reads).
  // (From the vector that holds x^m: a load across two of the stores just
  // made would wait for both.)
  uint32_t top[rows_kernel_max + 4];
  const uint32_t from = m & ~3u;
  row_sums::reduce_sums<wide>(F, top, lo + from, hi + from, n - from, lanes);
  const uint32_t* c = top + (m - from);
  // Two vectors a pass share each coefficient's broadcast; an odd last one
  // reads one vector further into the next row or the padding.
  const uint32_t w = (m + 3) / 4;
  for (uint32_t v = 0; v < w; v += 2) {
    __m256i acc0 = _mm256_load_si256(reinterpret_cast<const __m256i*>(lo + 4 * v));
    __m256i acc1 = _mm256_load_si256(reinterpret_cast<const __m256i*>(lo + 4 * v + 4));
    __m256i hi0 = acc0, hi1 = acc1;
    if constexpr (wide) {
      hi0 = _mm256_load_si256(reinterpret_cast<const __m256i*>(hi + 4 * v));
      hi1 = _mm256_load_si256(reinterpret_cast<const __m256i*>(hi + 4 * v + 4));
    }
    const uint32_t* row = rows + 4 * v;
    uint32_t k = 0;
    if constexpr (wide) {
      for (; k + 4 <= terms; k += 4, row += 4 * m) {
        const __m256i c0 = _mm256_set1_epi64x(c[k]), c1 = _mm256_set1_epi64x(c[k + 1]);
        const __m256i c2 = _mm256_set1_epi64x(c[k + 2]), c3 = _mm256_set1_epi64x(c[k + 3]);
        const uint32_t *r1 = row + m, *r2 = row + 2 * m, *r3 = row + 3 * m;
        add_sum<true>(acc0, hi0, four_products(c0, widen(row), c1, widen(r1), c2, widen(r2), c3, widen(r3)));
        add_sum<true>(acc1, hi1,
                      four_products(c0, widen(row + 4), c1, widen(r1 + 4), c2, widen(r2 + 4), c3, widen(r3 + 4)));
      }
    }
    for (; k < terms; ++k, row += m) {
      const __m256i ck = _mm256_set1_epi64x(c[k]);
      add_products<wide>(acc0, hi0, ck, widen(row));
      add_products<wide>(acc1, hi1, ck, widen(row + 4));
    }
    _mm256_store_si256(reinterpret_cast<__m256i*>(lo + 4 * v), acc0);
    _mm256_store_si256(reinterpret_cast<__m256i*>(lo + 4 * v + 4), acc1);
    if constexpr (wide) {
      _mm256_store_si256(reinterpret_cast<__m256i*>(hi + 4 * v), hi0);
      _mm256_store_si256(reinterpret_cast<__m256i*>(hi + 4 * v + 4), hi1);
    }
  }
  row_sums::reduce_sums<wide>(F, d, lo, hi, m, lanes);
}

}  // namespace

void mulmod_rows_avx2(const Field& F, uint32_t* d, const uint32_t* a, uint32_t da, const uint32_t* b, uint32_t db,
                      const uint32_t* rows, uint32_t m, bool wide) {
  if (wide) {
    mulmod_rows<true>(F, d, a, da, b, db, rows, m);
  } else {
    mulmod_rows<false>(F, d, a, da, b, db, rows, m);
  }
}

}  // namespace kelbo
#else
namespace kelbo {
// Never called: CpuFeatures::avx2 stays off where the processor has no AVX2.
void mulmod_rows_avx2(const Field&, uint32_t*, const uint32_t*, uint32_t, const uint32_t*, uint32_t,
                      const uint32_t*, uint32_t, bool) {}
}  // namespace kelbo
#endif

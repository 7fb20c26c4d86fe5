// Products modulo a short divisor on AVX2 lanes: the rows of the product and
// then the rows of the table of powers go into the same 64-bit sums.
#include "kernels/mulmod_rows.hpp"

namespace kelbo {

bool mulmod_rows_wide(const Field& F, uint32_t da, uint32_t db, uint32_t m) {
  const uint64_t top = static_cast<uint64_t>(F.p - 1) * (F.p - 1);
  const uint64_t terms = uint64_t{da < db ? da : db} + 1 + (da + db + 1 > m ? da + db + 1 - m : 0);
  return top != 0 && terms > ~uint64_t{0} / top;
}

}  // namespace kelbo

#if defined(__x86_64__)
#include <immintrin.h>

#include "kernels/row_sums_avx2.hpp"

namespace kelbo {
namespace {

using row_sums::reduce;
using row_sums::widen;

// Room for the sums of a product of degree up to 2 rows_kernel_max - 2, in
// whole vectors.
constexpr uint32_t sums = 2 * rows_kernel_max + 4;

// acc += c * x for four products (wide: their low halves into acc, their
// high halves into acc_hi).
template <bool wide>
__attribute__((target("avx2"))) inline void add_products(__m256i& acc, __m256i& acc_hi, __m256i c, __m256i x) {
  const __m256i t = _mm256_mul_epu32(c, x);
  if constexpr (wide) {
    acc = _mm256_add_epi64(acc, _mm256_and_si256(t, _mm256_set1_epi64x(0xFFFFFFFF)));
    acc_hi = _mm256_add_epi64(acc_hi, _mm256_srli_epi64(t, 32));
  } else {
    acc = _mm256_add_epi64(acc, t);
  }
}

// Every sum stays in a register until its block of four is done, and the
// only stores are the finished blocks: sums that one row adds to and the
// next row reads back at a shifted place would stall on every vector.
template <bool wide>
__attribute__((target("avx2"))) void mulmod_rows(const Field& F, uint32_t* d, const uint32_t* a, uint32_t da,
                                                 const uint32_t* b, uint32_t db, const uint32_t* rows, uint32_t m) {
  const uint32_t* S = a;
  const uint32_t* L = b;
  uint32_t s = da, l = db;
  if (l < s) {
    S = b;
    L = a;
    s = db;
    l = da;
  }
  const uint32_t n = s + l + 1;
  const uint32_t blocks = (n + 3) / 4;
  // x[s + j] = L[j], zero around it: block K of the product is the sum of
  // S[i] x[K + s - i .. K + s - i + 3] over i, with no bounds inside.
  uint32_t x[rows_kernel_max + sums + 4];
  const uint32_t width = s + 4 * blocks;
  for (uint32_t j = 0; j < width; ++j) x[j] = 0;
  for (uint32_t j = 0; j <= l; ++j) x[s + j] = L[j];
  alignas(32) uint64_t lo[sums], hi[sums];
  for (uint32_t v = 0; v < blocks; ++v) {
    __m256i acc = _mm256_setzero_si256(), acc_hi = acc;
    const uint32_t* base = x + 4 * v + s;
    // Only S[i] with 4v - l <= i <= 4v + 3 meet L in this block.
    const uint32_t i0 = 4 * v > l ? 4 * v - l : 0, i1 = 4 * v + 3 < s ? 4 * v + 3 : s;
    for (uint32_t i = i0; i <= i1; ++i) add_products<wide>(acc, acc_hi, _mm256_set1_epi64x(S[i]), widen(base - i));
    _mm256_store_si256(reinterpret_cast<__m256i*>(lo + 4 * v), acc);
    if constexpr (wide) _mm256_store_si256(reinterpret_cast<__m256i*>(hi + 4 * v), acc_hi);
  }
  if (n <= m) {
    for (uint32_t j = 0; j < n; ++j) d[j] = reduce<wide>(F, lo[j], hi[j]);
    for (uint32_t j = n; j < m; ++j) d[j] = 0;
    return;
  }
  // The top coefficients reduced, then their rows of x^k mod g added to the
  // low sums a block at a time (a block past m reads into the next row or
  // the table's padding, into lanes nobody reads).
  uint32_t c[rows_kernel_max];
  const uint32_t terms = n - m;
  for (uint32_t k = 0; k < terms; ++k) c[k] = reduce<wide>(F, lo[m + k], hi[m + k]);
  const uint32_t w = (m + 3) / 4;
  for (uint32_t v = 0; v < w; ++v) {
    __m256i acc = _mm256_load_si256(reinterpret_cast<const __m256i*>(lo + 4 * v));
    __m256i acc_hi = wide ? _mm256_load_si256(reinterpret_cast<const __m256i*>(hi + 4 * v)) : acc;
    const uint32_t* row = rows + 4 * v;
    for (uint32_t k = 0; k < terms; ++k, row += m) add_products<wide>(acc, acc_hi, _mm256_set1_epi64x(c[k]), widen(row));
    _mm256_store_si256(reinterpret_cast<__m256i*>(lo + 4 * v), acc);
    if constexpr (wide) _mm256_store_si256(reinterpret_cast<__m256i*>(hi + 4 * v), acc_hi);
  }
  for (uint32_t j = 0; j < m; ++j) d[j] = reduce<wide>(F, lo[j], hi[j]);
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

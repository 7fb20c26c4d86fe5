// Short products and squares on AVX2 lanes, row by row: each coefficient of
// the shorter operand times the whole other operand, four products to a
// vector, added into 64-bit sums that stay in L1 until the end. Every product
// is formed once (a square forms each cross product once and doubles it),
// where the block form of the longer products also multiplies the zeros
// around a short operand.
#include "kernels/mul_rows.hpp"

#if defined(__x86_64__)
#include <immintrin.h>

#include "kernels/row_sums_avx2.hpp"

namespace kelbo {
namespace {

using row_sums::add_row;
using row_sums::reduce;

template <bool wide>
__attribute__((target("avx2"))) void mul_rows(const Field& F, uint32_t* z, const uint32_t* S, uint32_t s,
                                              const uint32_t* L, uint32_t l) {
  uint64_t lo[row_sums::product_sums_room], hi[row_sums::product_sums_room];
  row_sums::product_sums<wide>(lo, hi, S, s, L, l);
  const bool lanes = !wide && row_sums::sums_fit_lanes(F, uint64_t{s < l ? s : l} + 1);
  row_sums::reduce_sums<wide>(F, z, lo, hi, s + l + 1, lanes);
}

template <bool wide>
__attribute__((target("avx2"))) void sqr_rows(const Field& F, uint32_t* z, const uint32_t* a, uint32_t d) {
  uint32_t x[rows_kernel_max + 4];
  for (uint32_t j = 0; j < d + 4; ++j) x[j] = j <= d ? a[j] : 0;
  const uint32_t n = 2 * d + 1;
  uint64_t lo[2 * rows_kernel_max + 4], hi[2 * rows_kernel_max + 4];
  for (uint32_t k = 0; k < n + 4; ++k) lo[k] = 0;
  if constexpr (wide) {
    for (uint32_t k = 0; k < n + 4; ++k) hi[k] = 0;
  }
  // Row i adds 2 a_i a_j for j > i at i + j, and a_i^2 at 2i.
  for (uint32_t i = 0; i <= d; ++i) {
    const uint64_t ai = a[i];
    if (!ai) continue;
    const uint64_t sq = ai * ai;
    if constexpr (wide) {
      lo[2 * i] += static_cast<uint32_t>(sq);
      hi[2 * i] += sq >> 32;
    } else {
      lo[2 * i] += sq;
    }
    if (i < d) add_row<wide>(lo + 2 * i + 1, hi + 2 * i + 1, field_add(F, a[i], a[i]), x + i + 1, (d - i + 3) / 4);
  }
  // A sum holds d + 1 products at most (a doubled one counts once: 2 a_i is
  // reduced first).
  row_sums::reduce_sums<wide>(F, z, lo, hi, n, !wide && row_sums::sums_fit_lanes(F, uint64_t{d} + 1));
}

}  // namespace

void mul_rows_avx2(const Field& F, uint32_t* z, const uint32_t* S, uint32_t s, const uint32_t* L, uint32_t l,
                   bool wide) {
  if (wide) {
    mul_rows<true>(F, z, S, s, L, l);
  } else {
    mul_rows<false>(F, z, S, s, L, l);
  }
}

void sqr_rows_avx2(const Field& F, uint32_t* z, const uint32_t* a, uint32_t d, bool wide) {
  if (wide) {
    sqr_rows<true>(F, z, a, d);
  } else {
    sqr_rows<false>(F, z, a, d);
  }
}

}  // namespace kelbo
#else
namespace kelbo {
// Never called: CpuFeatures::avx2 stays off where the processor has no AVX2.
void mul_rows_avx2(const Field&, uint32_t*, const uint32_t*, uint32_t, const uint32_t*, uint32_t, bool) {}
void sqr_rows_avx2(const Field&, uint32_t*, const uint32_t*, uint32_t, bool) {}
}  // namespace kelbo
#endif

// Short products and squares on AVX2 lanes: four result coefficients at a
// time, each the sum of the products that meet there, held in a register
// until done (row_sums_avx2.hpp). Every product is formed once (a square
// forms each cross product once and doubles it), where the block form of
// the longer products also multiplies the zeros around a short operand.
#include "kernels/mul_rows.hpp"

#if defined(__x86_64__)
#include <immintrin.h>

#include "kernels/row_sums_avx2.hpp"

namespace kelbo {
namespace {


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
  uint64_t lo[row_sums::product_sums_room], hi[row_sums::product_sums_room];
  row_sums::square_sums<wide>(F, lo, hi, a, d);
  // A sum holds d + 1 products at most (a doubled one counts once: 2 a_i is
  // reduced first).
  row_sums::reduce_sums<wide>(F, z, lo, hi, 2 * d + 1, !wide && row_sums::sums_fit_lanes(F, uint64_t{d} + 1));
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

// The lines of the GF(p) kernel table: one per form.
#include "kernels/gfp_kernels.hpp"

#include "kernels/comp_combine.hpp"
#include "kernels/euclid_lanes.hpp"
#include "kernels/mul_rows.hpp"
#include "kernels/mul_schoolbook.hpp"
#include "kernels/mulmod_rows.hpp"
#include "kernels/rem_table.hpp"

namespace kelbo {
namespace {

// A composition's combinations per product by the transform: measured by
// kelbo_bench_arith, BM_CompCombine against BM_ProductModulo at degrees 10^4
// and 3 10^4, with p = 65521 (whole products) and 2^31 - 1 (halves).
constexpr CombineCost portable_combine_cost{1.0 / 8, 1.0 / 4};
constexpr CombineCost avx2_combine_cost{1.0 / 22, 1.0 / 21};
constexpr CombineCost avx512_combine_cost{1.0 / 48, 1.0 / 42};

#if defined(__x86_64__)
// The AVX2 kernels of every family but the transform's and the combinations'.
GfpKernels with_avx2_lanes(GfpKernels K) {
  K.mul_rows = &mul_rows_avx2;
  K.sqr_rows = &sqr_rows_avx2;
  K.schoolbook = &schoolbook_avx2;
  K.rem_by_table = &rem_by_table_avx2;
  K.mulmod_rows = &mulmod_rows_avx2;
  K.euclid_eliminate = &euclid_eliminate_avx2;
  K.euclid_eliminate2 = &euclid_eliminate2_avx2;
  K.euclid_combine = &euclid_combine_avx2;
  return K;
}
#endif

}  // namespace

GfpKernels gfp_kernels_of(GfpForm form) {
  GfpKernels K;
  K.form = form;
  K.combine_cost = portable_combine_cost;
#if defined(__x86_64__)
  switch (form) {
    case GfpForm::portable:
      break;
    case GfpForm::avx2:
      K = with_avx2_lanes(K);
      K.transform = TransformForm::avx2;
      K.combine = &comp_combine_avx2;
      K.combine16 = &comp_combine16_avx2;
      K.combine_cost = avx2_combine_cost;
      break;
    case GfpForm::avx512:
      K = with_avx2_lanes(K);
      K.transform = TransformForm::avx512;
      K.combine = &comp_combine_avx512;
      K.combine16 = &comp_combine16_avx512;
      K.combine_halves_large_primes = true;
      K.combine_cost = avx512_combine_cost;
      break;
  }
#endif
  return K;
}

GfpKernels gfp_kernels_for(const CpuFeatures& cpu) {
  if (cpu.avx512ifma) return gfp_kernels_of(GfpForm::avx512);
  if (cpu.avx2) return gfp_kernels_of(GfpForm::avx2);
  return gfp_kernels_portable();
}

}  // namespace kelbo

// The table of the transform's kernel forms: one line per form, the lane
// types of its narrow and wide primes (transform_traversal.hpp) and its
// recombinations. A form a processor lacks is never asked for
// (transform_form_for), so its line may name kernels it cannot run.
#include "kernels/transform_kernels.hpp"

#include "kernels/transform_team.hpp"

namespace kelbo {
namespace {

constexpr TfFormKernels portable_line{&tf_narrow_portable, &tf_wide_portable, &tf_crt_portable, &tf_wide_crt_portable, 0};

#if defined(__x86_64__)
constexpr TfFormKernels lines[] = {
    portable_line,
    // Wide primes have no AVX2 lanes; no team crossover was measured on AVX2.
    {&tf_narrow_avx2, &tf_wide_portable, &tf_crt_avx2, &tf_wide_crt_portable, 0},
    {&tf_narrow_avx512, &tf_wide_ifma, &tf_crt_avx512, &tf_wide_crt_ifma, transform_team_min_length},
};
static_assert(static_cast<unsigned>(TransformForm::avx512) + 1 == sizeof lines / sizeof lines[0]);
#endif

}  // namespace

const TfFormKernels& tf_form_kernels(TransformForm form) {
#if defined(__x86_64__)
  return lines[static_cast<unsigned>(form)];
#else
  (void)form;
  return portable_line;
#endif
}

}  // namespace kelbo

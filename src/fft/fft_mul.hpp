// The "--fft" engine's policy: the products of the default engine, for the
// fields and degrees a transform modulo 2013265921 multiplies exactly, that is
// p^2 N_max <= 2013265921 with N_max the smallest power of two above 2D; it
// refuses the others with the transform's messages.
#pragma once
#include "fft/ntt_limits.hpp"
#include "fft/product_policy.hpp"

namespace kelbo {

struct TransformLimits {
  // The transform limits for degree D over F, with their messages; a
  // constant (D = 0) needs no transform.
  static bool accepts(const Field& F, uint32_t D);
  // With "-vv": "FFT multiplication for deg %u over GF(%u) initialised.\n"
  // with N_max and the transform prime (nothing for D = 0).
  static void note(uint32_t D, const Progress& sink);
};

using PrimalFftMul = ProductPolicy<TransformLimits>;

}  // namespace kelbo

// The program's two modes in front of the one engine per field. The default
// (KaratsubaMul) takes every field and degree; "--fft" (PrimalFftMul) takes
// only the fields and degrees a transform modulo 2013265921 multiplies
// exactly, p^2 N_max <= 2013265921 with N_max the smallest power of two above
// 2D, refuses the others with the transform's messages, and says at "-vv"
// what it set up. Both then factor with the same arithmetic.
#pragma once
#include <cstdint>

#include "factor/progress.hpp"
#include "text/refusal.hpp"

namespace kelbo {

struct KaratsubaMul {
  static Refusal check(uint32_t, uint32_t) { return {}; }
  static void note(uint32_t, const Progress&) {}
};

struct PrimalFftMul {
  // The transform limits for degree D over GF(p); a constant (D = 0) needs
  // no transform.
  static Refusal check(uint32_t p, uint32_t D);
  // With "-vv": "FFT multiplication for deg %u over GF(%u) initialised.\n"
  // with N_max and the transform prime (nothing for D = 0).
  static void note(uint32_t D, const Progress& sink);
};

}  // namespace kelbo

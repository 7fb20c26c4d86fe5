#include "service/modes.hpp"

#include "service/fft_limits.hpp"

namespace kelbo {

Refusal PrimalFftMul::check(uint32_t p, uint32_t D) {
  if (D == 0) return {};
  // The limits depend on D and the field alone, so they are checked before
  // anything is allocated. Sizes past 2^31 stand in as 2^28: too large, and
  // still a power of two.
  const uint64_t n_max = ntt_size_for(D);
  const uint32_t n = n_max > ntt_max_size ? 2 * ntt_max_size : static_cast<uint32_t>(n_max);
  return ntt_check(n, p);
}

void PrimalFftMul::note(uint32_t D, const Progress& sink) {
  if (D == 0) return;
  progress_detail(sink, "FFT multiplication for deg %u over GF(%u) initialised.\n",
                  static_cast<uint32_t>(ntt_size_for(D)), ntt_prime);
}

}  // namespace kelbo

#include "app/fft_limits.hpp"

#include <cstdio>

namespace kelbo {

NttLimit ntt_check(uint32_t N, uint32_t p) {
  if (N & (N - 1)) return NttLimit::not_power_of_two;
  if (N > ntt_max_size) return NttLimit::too_long;
  if (p > 44869 || p * p > ntt_prime / N) return NttLimit::field_too_large;
  return NttLimit::ok;
}

void ntt_report(NttLimit limit, uint32_t N) {
  switch (limit) {
    case NttLimit::ok:
      return;
    case NttLimit::not_power_of_two:
      std::fprintf(stderr, "Primal FFT works only when degree is power of two, not with %u!\n", N);
      return;
    case NttLimit::too_long:
      std::fprintf(stderr, "Primal FFT works only with polynomials of degree <= %d!\n", ntt_max_size);
      return;
    case NttLimit::field_too_large:
      std::fprintf(stderr, "Primal FFT works only when (field characteristic)^2 * maxdeg <= %d!\n", ntt_prime);
      return;
  }
}

}  // namespace kelbo

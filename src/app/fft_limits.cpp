/*
 * Tests a transform size and field against fixed limits, and words the first failure for the
 * caller to print.
 */
#include "app/fft_limits.hpp"

#include "text/message.hpp"

namespace kelbo {

NttLimit ntt_check(uint32_t N, uint32_t p) {
  if (N & (N - 1)) return NttLimit::not_power_of_two;
  if (N > ntt_max_size) return NttLimit::too_long;
  // 44869 is the largest p whose square stays within ntt_prime, so p * p cannot wrap; dividing by
  // N avoids overflow in p * p * N.
  if (p > 44869 || p * p > ntt_prime / N) return NttLimit::field_too_large;
  return NttLimit::ok;
}

std::string ntt_message(NttLimit limit, uint32_t N) {
  std::string m;
  switch (limit) {
    case NttLimit::ok:
      break;
    case NttLimit::not_power_of_two:
      append_format(m, "Primal FFT works only when degree is power of two, not with %u!\n", N);
      break;
    case NttLimit::too_long:
      append_format(m, "Primal FFT works only with polynomials of degree <= %d!\n", ntt_max_size);
      break;
    case NttLimit::field_too_large:
      append_format(m, "Primal FFT works only when (field characteristic)^2 * maxdeg <= %d!\n", ntt_prime);
      break;
  }
  return m;
}

}  // namespace kelbo

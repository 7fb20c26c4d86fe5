/*
 * Refuses a transform size or field by the first limit it breaks.
 */
#include "service/fft_limits.hpp"

#include "text/messages.hpp"

namespace kelbo {

Refusal ntt_check(uint32_t N, uint32_t p) {
  if (N & (N - 1)) return fft_size_refusal(N);
  if (N > ntt_max_size) return fft_length_refusal(ntt_max_size);
  // Testing p first keeps p * p within 32 bits; 44869 squared is 2013227161.
  if (p > 44869 || p * p > ntt_prime / N) return fft_field_refusal(ntt_prime);
  return {};
}

}  // namespace kelbo

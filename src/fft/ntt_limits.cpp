/*
 * Tells whether the prime transform can handle length N over characteristic p, printing the reason
 * to stderr on refusal.
 */
#include "fft/ntt_limits.hpp"

#include <cstdio>

namespace kelbo {

bool ntt_check(uint32_t N, uint32_t p) {
  if (N & (N - 1)) {
    std::fprintf(stderr, "Primal FFT works only when degree is power of two, not with %u!\n", N);
    return false;
  }
  if (N > ntt_max_size) {
    std::fprintf(stderr, "Primal FFT works only with polynomials of degree <= %d!\n", ntt_max_size);
    return false;
  }
  // The bound on p comes first because p * p, at most 44869^2 = 2013227161, then fits 32 bits.
  if (p > 44869 || p * p > ntt_prime / N) {
    std::fprintf(stderr, "Primal FFT works only when (field characteristic)^2 * maxdeg <= %d!\n", ntt_prime);
    return false;
  }
  return true;
}

}  // namespace kelbo

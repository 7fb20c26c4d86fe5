// How many threads pay for one polynomial: each part of a split must carry
// enough work to cover waking a worker and warming its workspace.
#pragma once
#include <cstdint>

namespace kelbo {

// A polynomial of degree D gets at most ceil(D / degree_per_thread) threads,
// its own included. Measured on random polynomials over GF(101), GF(65521)
// and GF(2^31 - 1) with 1 to 13 threads (median of 5 whole processes): the
// best counts were 3 at degree 1000, 4 to 6 at 3000 and 8 or more at 10^4;
// 13 threads took 1.4 to 1.9 times as long as the best at 1000 and 1.2 to
// 1.8 times at 3000.
inline constexpr uint32_t degree_per_thread = 500;

// Helpers of the pool (threads beside the caller's) worth giving it, of the
// `wanted`.
inline unsigned helpers_that_pay(unsigned wanted, uint32_t D) {
  const uint32_t threads = D / degree_per_thread + (D % degree_per_thread != 0);
  const unsigned most = threads > 1 ? threads - 1 : 0;
  return wanted < most ? wanted : most;
}

}  // namespace kelbo

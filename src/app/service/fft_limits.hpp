// The limits of "--fft": the transform size of a degree and the three checks
// that refuse a field or a degree. The transform prime 2013265921 =
// 15 * 2^27 + 1 bounds what the mode takes: p^2 N_max may not exceed it.
#pragma once
#include <cstdint>

#include "text/refusal.hpp"

namespace kelbo {

inline constexpr uint32_t ntt_prime = 2013265921u;
inline constexpr uint32_t ntt_max_size = 134217728u;  // 2^27 points

// The three limits of an N-point transform over GF(p), in order: N a power of
// two, N <= 2^27, p^2 N <= ntt_prime; the refusal of the first that fails.
Refusal ntt_check(uint32_t N, uint32_t p);

// The smallest power of two above 2D (D >= 1), the N_max of degree D.
inline uint64_t ntt_size_for(uint32_t D) {
  uint64_t n = 1;
  while (n <= 2 * uint64_t{D}) n <<= 1;
  return n;
}

}  // namespace kelbo

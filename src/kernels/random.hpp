// The engine's own pseudo-random generator (splitmix64): the equal-degree
// stage draws its trial polynomials from it. The values never show in the
// output, so any good generator serves.
#pragma once
#include <cstdint>

namespace kelbo {

struct Random {
  uint64_t state = 0;
};

inline uint64_t random_next(Random& r) {
  uint64_t z = (r.state += 0x9E3779B97F4A7C15u);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
  return z ^ (z >> 31);
}

// A value in [0, n), n >= 1, by the high half of a 64 x 32-bit product.
inline uint32_t random_below(Random& r, uint32_t n) {
  return static_cast<uint32_t>((static_cast<unsigned __int128>(random_next(r)) * n) >> 64);
}

}  // namespace kelbo

// Transform tables and buffers for a degree bound, held in vectors so that a
// test can use the transform without any engine workspace.
#pragma once
#include <cstdint>
#include <vector>

#include "service/fft_limits.hpp"
#include "reference/prescribed_ntt.hpp"

namespace nttref {

// Storage is filled with a value no residue takes, so that untouched words
// show.
inline constexpr uint32_t kPoison = 0xFFFFFFFFu;

struct OwnedTables {
  std::vector<uint32_t> roots, inverse_roots, a, b;
  reference::NttTables t;

  explicit OwnedTables(uint32_t D) {
    uint64_t n = 1;
    while (n <= 2 * uint64_t{D}) n <<= 1;
    roots.assign(n / 2, kPoison);
    inverse_roots.assign(n / 2, kPoison);
    a.assign(n, kPoison);
    b.assign(n, kPoison);
    t.ntt_roots = roots.data();
    t.ntt_inverse_roots = inverse_roots.data();
    t.ntt_buffer_a = a.data();
    t.ntt_buffer_b = b.data();
  }
};

}  // namespace nttref

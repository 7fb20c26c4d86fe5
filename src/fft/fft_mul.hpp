// The "--fft" multiplication policy: the small-degree kernel, and above it an
// exact transform product modulo ntt_prime.
#pragma once
#include "fft/ntt.hpp"

namespace kelbo {

struct PrimalFftMul {
  using Scratch = NttTables;  // absent (null) for D = 0
};

}  // namespace kelbo

// The choice of word-product kernel and crossovers for packed GF(2)
// arithmetic. Every operation takes one; tests pass the portable form or small
// crossovers to reach every path.
#pragma once
#include <cstddef>

namespace kelbo {

struct Gf2Kernel {
  bool pclmul = false;               // carry-less multiply instructions (x86-64 only)
  std::size_t karatsuba_words = 8;   // products split when the shorter operand has this many words (>= 2)
  std::size_t shift_rem_bits = 128;  // moduli of fewer bits than this divide by shift and xor
  std::size_t lehmer_words = 3;      // gcds go by top-word steps while the divisor has this many words
};

// True where the processor has PCLMULQDQ; asked once.
bool gf2_pclmul_supported();

// The measured crossovers of the portable form.
inline constexpr Gf2Kernel gf2_kernel_portable{false, 8, 128, 3};

// The fastest form this processor runs, with its measured crossovers.
Gf2Kernel gf2_kernel_best();

}  // namespace kelbo

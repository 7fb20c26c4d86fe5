// The choice of word-product kernel and crossovers for packed GF(2)
// arithmetic. Every operation takes one; tests pass the portable form or small
// crossovers to reach every path.
#pragma once
#include <cstddef>
#include <cstdint>

#include "kernels/cpu.hpp"

namespace kelbo {

enum class Gf2Form : uint8_t {
  portable,  // 4-bit window tables, any processor
  pclmul,    // PCLMULQDQ on 128-bit registers (x86-64)
  vpclmul,   // VPCLMULQDQ on 256-bit registers for the schoolbook base case (x86-64 with AVX2)
  vpclmul512,  // VPCLMULQDQ on 512-bit registers for the base case, the gcd's rows as vpclmul (AVX-512)
};

// gf2_kernel_of gives each form with its measured crossovers.
struct Gf2Kernel {
  Gf2Form form = Gf2Form::portable;
  std::size_t karatsuba_words = 8;        // products split when the shorter operand has this many words (>= 2)
  std::size_t toom_words = SIZE_MAX;      // balanced products go by Toom-3 from this many words (at least 32)
  std::size_t shift_rem_bits = 0;         // divisors of degree below this divide by shift and xor
  std::size_t lehmer_words = 2;           // gcds go by top-word rounds while the divisor has this many words (>= 2)
  std::size_t half_gcd_words = SIZE_MAX;  // gcds start by half-gcd steps while the divisor has this many words
  std::size_t split_words = SIZE_MAX;     // with threads, products of this many words (shorter operand) split among them
};

// The form's name as benchmarks and test messages print it.
const char* gf2_form_name(Gf2Form form);

// True where a processor with these features runs this form.
bool gf2_form_runs(const CpuFeatures& cpu, Gf2Form form);

// A form with its measured crossovers (whether or not the processor runs it).
Gf2Kernel gf2_kernel_of(Gf2Form form);

// The portable form with its measured crossovers.
inline Gf2Kernel gf2_kernel_portable() { return gf2_kernel_of(Gf2Form::portable); }

// The fastest form a processor with these features runs, with its measured
// crossovers.
Gf2Kernel gf2_kernel_for(const CpuFeatures& cpu);

}  // namespace kelbo

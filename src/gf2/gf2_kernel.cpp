// The forms a processor runs and the crossovers measured for each form
// (bench/gf2_bench.cpp): Karatsuba from 6, 28 and 36 words, and from 64 in
// the 512-bit form (BM_Gf2MulKaratsubaWords: flat within 3 % from 32 to 96
// words at 157, 1563 and 15625 words, 1.3 times slower at 24 and at 128);
// Toom-3 from 1024 words with carry-less multiply instructions
// (BM_Gf2MulToomWords, against Karatsuba alone: 0.99, 0.87 and 0.79 of its
// time at 1563, 5000 and 15625 words on 512-bit registers, 0.94, 0.85 and
// 0.77 on 256-bit ones, 0.91, 0.82 and 0.70 with PCLMULQDQ; from 256 or
// 512 words no better at 5000 and 15625), never in the portable form (not
// measured); Barrett remainders at every degree (dividing by shifts was
// slower even at 16 bits); top-word gcd rounds from 2 words with carry-less
// multiply instructions, never in the portable form (plain Euclid was faster);
// half-gcd steps from 2048, 4096 and 12288 words (about 1.3, 2.6 and 7.9 x 10^5
// bits: below, the word-level rounds were as fast or faster); with threads,
// products split from 512 words (BM_Gf2MulmodThreads, VPCLMULQDQ: on 3
// threads 0.54 of one thread's time at 250 words, on 2 threads 0.82 at 500
// words and 1.0 at 250; the slower forms gain at least as early).
#include "gf2/gf2_kernel.hpp"

#include <cstdint>

namespace kelbo {

const char* gf2_form_name(Gf2Form form) {
  switch (form) {
    case Gf2Form::portable:
      return "portable";
    case Gf2Form::pclmul:
      return "pclmul";
    case Gf2Form::vpclmul:
      return "vpclmul";
    case Gf2Form::vpclmul512:
      return "vpclmul512";
  }
  return "?";
}

bool gf2_form_runs(const CpuFeatures& cpu, Gf2Form form) {
  switch (form) {
    case Gf2Form::portable:
      return true;
    case Gf2Form::pclmul:
      return cpu.pclmul;
    case Gf2Form::vpclmul:
      return cpu.vpclmul;
    case Gf2Form::vpclmul512:
      return cpu.vpclmul512;
  }
  return false;
}

Gf2Kernel gf2_kernel_of(Gf2Form form) {
  switch (form) {
    case Gf2Form::portable:
      return Gf2Kernel{form, 6, SIZE_MAX, 0, SIZE_MAX, 2048, 512};
    case Gf2Form::pclmul:
      return Gf2Kernel{form, 28, 1024, 0, 2, 4096, 512};
    case Gf2Form::vpclmul:
      return Gf2Kernel{form, 36, 1024, 0, 2, 12288, 512};
    case Gf2Form::vpclmul512:
      return Gf2Kernel{form, 64, 1024, 0, 2, 12288, 512};
  }
  return Gf2Kernel{};
}

Gf2Kernel gf2_kernel_for(const CpuFeatures& cpu) {
  if (gf2_form_runs(cpu, Gf2Form::vpclmul512)) return gf2_kernel_of(Gf2Form::vpclmul512);
  if (gf2_form_runs(cpu, Gf2Form::vpclmul)) return gf2_kernel_of(Gf2Form::vpclmul);
  if (gf2_form_runs(cpu, Gf2Form::pclmul)) return gf2_kernel_of(Gf2Form::pclmul);
  return gf2_kernel_of(Gf2Form::portable);
}

}  // namespace kelbo

/*
 * Asks the processor which vector instructions it runs; each wider flag also demands the narrower
 * ones it builds on.
 */
#include "kernels/cpu.hpp"

namespace kelbo {

CpuFeatures cpu_probe() {
  CpuFeatures c;
#if defined(__x86_64__)
  __builtin_cpu_init();
  c.avx2 = __builtin_cpu_supports("avx2");
  c.pclmul = __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse4.1");
  c.vpclmul = c.pclmul && c.avx2 && __builtin_cpu_supports("vpclmulqdq");
  // Going through c.vpclmul makes this false without avx2 as well.
  c.vpclmul512 = c.vpclmul && __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512dq") &&
                 __builtin_cpu_supports("avx512bw");
  c.avx512ifma = c.avx2 && __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512ifma");
#endif
  return c;
}

}  // namespace kelbo

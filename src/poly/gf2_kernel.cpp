// The processor question behind gf2_kernel_best, asked once.
#include "poly/gf2_kernel.hpp"

namespace kelbo {

bool gf2_pclmul_supported() {
#if defined(__x86_64__)
  static const bool on = (__builtin_cpu_init(), __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse4.1"));
  return on;
#else
  return false;
#endif
}

Gf2Kernel gf2_kernel_best() {
  if (gf2_pclmul_supported()) return Gf2Kernel{true, 8, 128, 3};
  return gf2_kernel_portable;
}

}  // namespace kelbo

/*
 * Queries the processor for AVX2 once and caches it; non-x86-64 builds answer false.
 */
#include "field/kernels.hpp"

namespace kelbo {

bool cpu_has_avx2() {
#if defined(__x86_64__)
  static const bool has = __builtin_cpu_supports("avx2");
  return has;
#else
  return false;
#endif
}

}  // namespace kelbo

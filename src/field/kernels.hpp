// Which vector kernels an engine runs. Chosen once from what the processor
// has; a test may turn them off to check the portable forms on one machine.
#pragma once

namespace kelbo {

struct Kernels {
  bool avx2 = false;
};

// True when the processor executes AVX2 (and this build has the kernels).
bool cpu_has_avx2();

inline Kernels kernels_detect() { return Kernels{cpu_has_avx2()}; }

}  // namespace kelbo

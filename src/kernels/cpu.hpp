// What the processor offers the vector kernels: asked once, here and nowhere
// else, and carried in every context. A test builds one by hand to run the
// portable forms, or any other, on one machine.
#pragma once

namespace kelbo {

struct CpuFeatures {
  bool avx2 = false;     // 256-bit integer lanes (schoolbook, transforms, compositions)
  bool avx512ifma = false;  // 512-bit lanes with 52-bit multiply-adds (transforms; needs avx2 too)
  bool pclmul = false;   // carry-less products on 128-bit registers (GF(2))
  bool vpclmul = false;  // carry-less products on 256-bit registers (GF(2), needs avx2 too)
  bool vpclmul512 = false;  // carry-less products on 512-bit registers (GF(2), needs vpclmul and avx512f, dq, bw)

  bool operator==(const CpuFeatures&) const = default;
};

// What this processor runs and this build has kernels for (all false off
// x86-64).
CpuFeatures cpu_probe();

// Every kernel in its portable form.
inline CpuFeatures cpu_portable() { return CpuFeatures{}; }

}  // namespace kelbo

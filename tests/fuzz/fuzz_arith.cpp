// libFuzzer entry: one arithmetic operation by its fast form against its plain
// form and the naive reference. A disagreement traps.
#include <cstdio>

#include "harness.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string finding = fuzzref::run_arith_input(data, size);
  if (!finding.empty()) {
    std::fprintf(stderr, "fuzz_arith finding: %s\n", finding.c_str());
    __builtin_trap();
  }
  return 0;
}

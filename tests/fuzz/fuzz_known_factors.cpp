// libFuzzer entry: products of known pieces at large degrees through the
// input loop. A result that differs from the known factorization traps.
#include <cstdio>

#include "harness.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string finding = fuzzref::run_known_factors_input(data, size);
  if (!finding.empty()) {
    std::fprintf(stderr, "fuzz_known_factors finding: %s\n", finding.c_str());
    __builtin_trap();
  }
  return 0;
}

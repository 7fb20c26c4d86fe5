// libFuzzer entry: the command interpreter. A disagreement with the
// reference or a wrong factorization traps, so it is kept as a crash.
#include <cstdio>

#include "harness.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string finding = fuzzref::run_commands_input(data, size);
  if (!finding.empty()) {
    std::fprintf(stderr, "fuzz_commands finding: %s\n", finding.c_str());
    __builtin_trap();
  }
  return 0;
}

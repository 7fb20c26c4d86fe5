// libFuzzer entry: the polynomial parser and the factoring driver. A
// disagreement with the reference or a wrong factorization traps.
#include <cstdio>

#include "harness.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string finding = fuzzref::run_parser_input(data, size);
  if (!finding.empty()) {
    std::fprintf(stderr, "fuzz_parser finding: %s\n", finding.c_str());
    __builtin_trap();
  }
  return 0;
}

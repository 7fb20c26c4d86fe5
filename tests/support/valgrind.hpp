// Whether this test runs under valgrind, which runs a program through its
// preloaded library: its own mappings share the address space, and a test
// of large degrees takes fifty times as long there.
#pragma once
#include <cstdlib>
#include <cstring>

namespace support {

inline bool under_valgrind() {
  const char* preload = std::getenv("LD_PRELOAD");
  return preload && std::strstr(preload, "vgpreload");
}

}  // namespace support

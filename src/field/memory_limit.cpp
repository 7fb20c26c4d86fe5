/*
 * Estimates the words the factoring stages hold and compares a byte count with physical memory,
 * which is asked of the system once and then kept.
 */
#include "field/memory_limit.hpp"

#include <unistd.h>

#include <cstdio>

#include "field/field.hpp"

namespace kelbo {

uint64_t machine_memory_bytes() {
  static const uint64_t bytes = [] {
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long page_size = sysconf(_SC_PAGE_SIZE);
    // sysconf reports failure as -1, which must not reach the unsigned product.
    if (pages <= 0 || page_size <= 0) return uint64_t{0};
    return static_cast<uint64_t>(pages) * static_cast<uint64_t>(page_size);
  }();
  return bytes;
}

bool memory_allows(uint32_t D, uint64_t bytes) {
  const uint64_t physical = machine_memory_bytes();
  if (bytes <= (physical ? physical : uint64_t{1} << 32)) return true;
  std::fprintf(stderr, "Degree %u needs more memory than this machine has!\n", D);
  return false;
}

uint64_t stage_words(uint32_t D) {
  // Widened first so the products are 64-bit. D = 200 gives t = 10 and 203 * (1 + 44 + 12) = 11571
  // words.
  const uint64_t d = D;
  const uint64_t t = ceil_sqrt(D >> 1);
  uint64_t words = d + 3;           // the parsed polynomial
  words += 4 * (t + 1) * (d + 3);   // baby steps, giant steps, interval products and factors
  words += 12 * (d + 3);            // work polynomials of the stages
  return words;
}

}  // namespace kelbo

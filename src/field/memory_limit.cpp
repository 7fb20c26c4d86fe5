#include <unistd.h>

#include <cstdio>

#include "field/field.hpp"
#include "field/workspace.hpp"

namespace kelbo {

uint64_t workspace_common_words(uint32_t D) {
  const uint64_t d = D;
  const uint64_t m = ceil_sqrt(D);
  const uint64_t block = 2;  // header words of every block
  uint64_t words = 3 + 4 + 3 * block;               // the constants zero, one, x
  words += (2 * d + 1 + block);                     // product_scratch
  words += (d + 1 + block) + (3 * d + 1 + block);   // quotient_reversed, quotient_product
  words += 2 * (2 * d + 1 + block);                 // power_square, power_result
  words += 2 * (d + 1 + block);                     // gcd_work_a, gcd_work_b
  words += (m + 1) * (d + 1 + block) + 2 * (m + 1); // comp_table and its pointer array
  const uint64_t work = (2 * d > d + 2 * m ? 2 * d : d + 2 * m) + 1;
  words += work + block;                            // comp_work
  words += m;                                       // comp_acc
  return words;
}

uint64_t factoring_bytes(uint32_t D, uint64_t policy_words) {
  const uint64_t d = D;
  const uint64_t t = ceil_sqrt(D >> 1);
  uint64_t words = workspace_common_words(D) + policy_words;
  words += d + 3;                  // the parsed polynomial
  words += 4 * (t + 1) * (d + 3);  // baby steps, giant steps, interval products and factors
  words += 12 * (d + 3);           // work polynomials of the stages
  return words * sizeof(uint32_t);
}

bool memory_allows(uint32_t D, uint64_t policy_words) {
  const long pages = sysconf(_SC_PHYS_PAGES);
  const long page_size = sysconf(_SC_PAGE_SIZE);
  if (pages > 0 && page_size > 0) {
    const uint64_t physical = static_cast<uint64_t>(pages) * static_cast<uint64_t>(page_size);
    if (factoring_bytes(D, policy_words) <= physical) return true;
  } else if (factoring_bytes(D, policy_words) <= (uint64_t{1} << 32)) {
    return true;  // physical size unknown: allow what a small machine holds
  }
  std::fprintf(stderr, "Degree %u needs more memory than this machine has!\n", D);
  return false;
}

}  // namespace kelbo

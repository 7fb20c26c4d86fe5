// The refusal of a degree whose working memory the machine does not have.
#pragma once
#include <cstdint>

namespace kelbo {

// The machine's physical memory in bytes, read once; 0 when unknown.
uint64_t machine_memory_bytes();

// True when `bytes`, what factoring a polynomial of degree D holds at its
// peak, fits the machine's physical memory (4 GiB when that is unknown).
// Otherwise prints "Degree %u needs more memory than this machine has!\n".
bool memory_allows(uint32_t D, uint64_t bytes);

// The words the stages hold themselves at degree D, beside the engine's
// workspace: the parsed text, the baby-step, giant-step, interval-product and
// interval-factor lists of the distinct-degree stage and the stages' work
// polynomials.
uint64_t stage_words(uint32_t D);

}  // namespace kelbo

// The refusal of a degree whose working memory the machine does not have.
#pragma once
#include <cstdint>

namespace kelbo {

// The machine's physical memory in bytes; 0 when unknown.
uint64_t machine_memory_bytes();

// True when `bytes`, what factoring a polynomial of degree D holds at its
// peak, fits in `physical` bytes (4 GiB when that is 0, unknown).
bool memory_fits(uint64_t bytes, uint64_t physical);

// How many of `wanted` helper threads fit beside a factorization that holds
// `bytes`, each helper adding `per_helper` bytes, in `physical` bytes (4 GiB
// when that is 0, unknown).
unsigned helpers_that_fit(unsigned wanted, uint64_t bytes, uint64_t per_helper, uint64_t physical);

}  // namespace kelbo

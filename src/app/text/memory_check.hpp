// The refusal of a degree whose working memory the machine does not have.
#pragma once
#include <cstdint>

namespace kelbo {

// The machine's physical memory in bytes; 0 when unknown.
uint64_t machine_memory_bytes();

// True when `bytes`, what factoring a polynomial of degree D holds at its
// peak, fits in `physical` bytes (4 GiB when that is 0, unknown).
bool memory_fits(uint64_t bytes, uint64_t physical);

// How many of `wanted` helper threads a polynomial of degree D over GF(p)
// gets: no more than pay at its degree (factor/helpers.hpp) and fit beside
// its factorization in `physical` bytes (4 GiB when that is 0, unknown).
unsigned helpers_for_polynomial(unsigned wanted, uint32_t p, uint32_t D, uint64_t physical);

}  // namespace kelbo

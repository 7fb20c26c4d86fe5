// The memory one polynomial may take: the refusal of a degree whose working
// memory the process does not have, and how many helper threads fit beside
// it.
#pragma once
#include <cstdint>

namespace kelbo {

// The bytes to plan with: `known` (the process's limit, memory_limit.hpp),
// or 4 GiB when that is 0, unknown.
uint64_t memory_budget(uint64_t known);

// True when `bytes`, what factoring a polynomial holds at its peak, fits in
// the budget of `known` bytes.
bool memory_fits(uint64_t bytes, uint64_t known);

// How many of `wanted` helper threads a polynomial of degree D over GF(p)
// gets: no more than pay at its degree (factor/helper_threads.hpp) and fit
// beside its factorization in the budget of `known` bytes.
unsigned helpers_for_polynomial(unsigned wanted, uint32_t p, uint32_t D, uint64_t known);

// True when a polynomial of degree D over GF(p) on 1 + helpers threads may
// keep its interval products' factors in runs: the runs' memory on every
// thread fits in the budget of `known` bytes. Refusals and helpers are
// decided without the runs, so they only go where memory is to spare.
bool interval_runs_fit(uint32_t p, uint32_t D, unsigned helpers, uint64_t known);

}  // namespace kelbo

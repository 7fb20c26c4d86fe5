/*
 * Turns a known memory limit, or a default, into yes-or-no answers and helper counts by comparing
 * it with the byte estimates for a factorization and its helpers.
 */
#include "service/memory_budget.hpp"

#include <algorithm>

#include "factor/helper_threads.hpp"
#include "factor/memory_need.hpp"

namespace kelbo {

uint64_t memory_budget(uint64_t known) { return known ? known : uint64_t{1} << 32; }

bool memory_fits(uint64_t bytes, uint64_t known) { return bytes <= memory_budget(known); }

unsigned helpers_for_polynomial(unsigned wanted, uint32_t p, uint32_t D, uint64_t known) {
  const uint64_t memory = memory_budget(known);
  const uint64_t bytes = factoring_bytes(p, D);
  const uint64_t spare = memory > bytes ? memory - bytes : 0;
  // The divisor is at least 1, so an estimate of 0 cannot divide by zero; with nothing spare, no
  // helper fits.
  const uint64_t fit = spare / std::max<uint64_t>(helper_bytes(p, D), 1);
  return static_cast<unsigned>(std::min<uint64_t>(helpers_that_pay(wanted, D), fit));
}

bool interval_runs_fit(uint32_t p, uint32_t D, unsigned helpers, uint64_t known) {
  const uint64_t bytes = factoring_bytes(p, D, true) + uint64_t{helpers} * helper_bytes(p, D, true);
  return memory_fits(bytes, known);
}

}  // namespace kelbo

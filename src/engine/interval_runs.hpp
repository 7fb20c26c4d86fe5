// The factors H - h_k (k < l) of the distinct-degree stage's interval
// products modulo f, kept in runs of `run` consecutive k for every interval:
// a run's product prod (Y - h_k) is a monic polynomial in Y of degree c over
// the ring modulo f whose coefficients below the leading 1 do not depend on
// H (interval_runs.cpp).
#pragma once
#include <cstdint>
#include <vector>

#include "engine/poly_block.hpp"
#include "kernels/transform_set.hpp"

namespace kelbo {

// Runs hold at most this many factors: an interval keeps the spectra of H ..
// H^(run - 1) in the arena.
inline constexpr uint32_t interval_run_max = 16;

// run = 0: none kept, the products go factor by factor. Otherwise the
// coefficient of Y^i of run q is row q run + i (reduced modulo f; the last
// run is shorter where run does not divide l): its coefficients 0 ..
// degrees[r] at r n of rows16 where p < 2^16 (the rows are most of what the
// runs hold), else of rows32. `set` is the transform
// set of the runs' sums of products: `primes` primes, exact for sums of run -
// 1 products of reduced polynomials, of cyclic length up to N (the
// runs' coefficients are made without wrap-around; an interval's sums at
// length Nw, where the top that wraps is taken apart when it is short). The
// set points into storage, so IntervalRuns moves but is never copied.
struct IntervalRuns {
  uint32_t run = 0;
  uint32_t l = 0;
  uint32_t n = 0;
  std::vector<uint16_t> rows16;
  std::vector<uint32_t> rows32;
  std::vector<uint32_t> degrees;
  TransformSet set;
  std::vector<uint32_t> storage;
  uint32_t primes = 0;
  uint64_t N = 0;
  uint64_t Nw = 0;

  IntervalRuns() = default;
  IntervalRuns(IntervalRuns&&) = default;
  IntervalRuns& operator=(IntervalRuns&&) = default;
  IntervalRuns(const IntervalRuns&) = delete;
  IntervalRuns& operator=(const IntervalRuns&) = delete;
};

}  // namespace kelbo

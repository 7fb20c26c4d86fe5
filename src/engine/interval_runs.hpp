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
// coefficient of Y^i of run q is rows[q run + i] (reduced modulo f; the last
// run is shorter where run does not divide l), and `set` is the transform
// set of the runs' sums of products: `primes` primes, exact for sums of run -
// 1 products of reduced polynomials, cyclic length N (no wrap-around). The
// set points into storage, so IntervalRuns moves but is never copied.
struct IntervalRuns {
  uint32_t run = 0;
  uint32_t l = 0;
  std::vector<Polynomial> rows;
  TransformSet set;
  std::vector<uint32_t> storage;
  uint32_t primes = 0;
  uint64_t N = 0;

  IntervalRuns() = default;
  IntervalRuns(IntervalRuns&&) = default;
  IntervalRuns& operator=(IntervalRuns&&) = default;
  IntervalRuns(const IntervalRuns&) = delete;
  IntervalRuns& operator=(const IntervalRuns&) = delete;
};

}  // namespace kelbo

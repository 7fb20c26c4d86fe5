// Powers of the Frobenius map modulo f: g -> g^(p^k) mod f, which is g(h) mod
// f for h = x^(p^k) mod f. Either k successive p-th powers or a composition
// through the table of h, whichever costs less for the sizes at hand.
#pragma once
#include <algorithm>
#include <cstdint>

#include "engine/power_windows.hpp"
#include "kernels/gfp_kernels.hpp"
#include "kernels/field.hpp"

namespace kelbo {

// The costs below are in products modulo f of the same degree, measured by
// kelbo_bench_arith (BM_FrobeniusStep against BM_ProductModulo at degree
// 10^4, p = 3, 65521 and 2^31 - 1: 1.9, 24 and 56 products): a squaring
// costs 0.75 of a product, a product with the running power 1.1.
inline constexpr double frobenius_square_cost = 0.75, frobenius_multiply_cost = 1.1;

// One p-th power modulo f, priced as binary powering: a squaring per bit, a
// product per set bit. From power_windows_degree on a power goes by sliding
// windows and costs less (18.9 and 36.4 products for the larger two primes),
// but pricing it so made the stage power where composing was faster: distinct
// linear factors over GF(2^31 - 1) at degree 3000 took 80 ms against 33, dense
// degree 10^4 1.91 s against 1.73 (one core, side by side).
inline double frobenius_power_cost(uint32_t p) {
  const PowerWindowsCount c = power_windows_count(p, 1);
  return frobenius_square_cost * c.squarings + frobenius_multiply_cost * c.products;
}

// A composition: the table's combinations, about n^2 multiply-adds, of which
// n log n cost comp_combine_per_product products by the kernels' form (more
// where the products are summed in halves, comp_combine_halves; each line
// of gfp_kernels.cpp carries its measured costs), and the Horner steps,
// n / m products.
inline double comp_combine_per_product(const GfpKernels& K, bool halves) {
  return halves ? K.combine_cost.halves : K.combine_cost.whole;
}

// Compositions from this degree of f on split when there are threads to
// share them (below it a product modulo f costs too little to hand over), and
// a split composition costs about its sequential cost over the threads, plus
// a product for each level of a tree over the threads: the price of the
// chunks' joins when they went in a tree, kept as it was measured (each
// chunk now moves to its place by one product on its own thread).
inline constexpr uint32_t comp_split_degree = 600;

// Baby steps for a table of h used `uses` times at degree n: more steps cost
// more once and save Horner steps every time; past ceil_sqrt(n) steps the
// table stays within max(comp_table_cap_words, comp_table_rows_wide(n) rows),
// within comp_steps_sqrt_times ceil_sqrt(n) steps and within n. Once the
// combinations cost a fraction of the Horner steps, the cap sets their number
// at large degrees: at 3 10^4 it allows 279 steps instead of 174 (32 MB of
// table), BM_ComposeKept 1.4 times faster and a whole factorization 1.08 to
// 1.17 times, its peak near 73 MB. The bound by ceil_sqrt(n) keeps small the
// tables that fit the cap but not the processor's cache: at degree 10^4, 836
// steps rather than 209 made the factorization on 8 threads 1.15 times slower
// (and took 24 MB more).
inline constexpr uint64_t comp_table_cap_words = uint64_t{1} << 23;
inline constexpr uint32_t comp_steps_sqrt_times = 2;
// Where the cap allows fewer, from about degree 33000 on, the table may hold as
// many rows as the distinct-degree stage holds baby steps at most, 2
// ceil_sqrt(n / 2): at 10^5 448 steps instead of 317, a third fewer Horner
// steps a giant step; a dense factorization over GF(65521) on one core 0.91
// of the time (176 s against 193, one pair side by side), its peak 431 MB
// against 380. Rows up to 2 ceil_sqrt(n) (634) took 0.88 of the time but 504
// MB, which at 5 10^4 (448 rows) would pass half of what FLINT 3 takes there.
//
// The bounds are bytes: the cap and comp_table_rows_wide(n) rows count
// 32-bit words, and a table of 16-bit words (comp_rows16) holds twice the
// rows in them, which lifts its bound to comp_steps_sqrt_times ceil_sqrt(n)
// at every degree. At 10^5 that is 634 rows in 127 MB against 448 rows of
// 32-bit words in 179 MB: the combinations of one composition by AVX-512
// lanes 0.73 of the time (202 ms against 277, kelbo_bench_arith,
// BM_CompCombineWidth), a dense factorization over GF(65521) on one core
// 0.91 (115 s against 127, two pairs side by side), its peak 369 MB against
// 420; at 5 10^4 (448 rows against 318) 0.91, 143 MB against 162; at 3 10^4
// (348 rows against 279) 0.98, 71 MB against 84. Rows up to the bytes' bound
// past that (3 ceil_sqrt(n) from 5 10^4: 636 rows there, 896 at 10^5) took
// 0.97 and 0.99 of the time for 162 and 420 MB, so the bound stays.
inline uint64_t comp_table_rows_wide(uint32_t n) { return 2 * uint64_t{ceil_sqrt(n >> 1)}; }
inline uint32_t comp_steps_max(uint32_t n, bool rows16, uint64_t cap_words = comp_table_cap_words) {
  const uint64_t s = ceil_sqrt(n);
  const uint64_t words = std::max(cap_words / std::max(n, 1u), comp_table_rows_wide(n));
  const uint64_t rows = rows16 ? 2 * words : words;
  const uint64_t most = std::min({rows, uint64_t{n}, comp_steps_sqrt_times * s});
  return static_cast<uint32_t>(std::max(s, most));
}
inline uint32_t comp_steps_up_to(uint32_t n, uint32_t uses, uint64_t most) {
  uint64_t m = ceil_sqrt(n);
  while ((m + 1) * (m + 1) <= uint64_t{n} * (uses ? uses : 1) && m + 1 <= most) ++m;
  return static_cast<uint32_t>(m);
}
inline uint32_t comp_steps_for(uint32_t n, uint32_t uses, bool rows16, uint64_t cap_words = comp_table_cap_words) {
  return comp_steps_up_to(n, uses, comp_steps_max(n, rows16, cap_words));
}

// A table that only whole compositions side by side read, one on each
// thread, while no other table is held, may take up to twice comp_steps_max
// steps (the two tables the memory estimate counts), within the cap: the
// threads share its rows in the last-level cache, and every step more saves
// Horner steps in each of its many uses. Dense degree 10^4 on 8 threads, the
// tables of h_a and H_R of the distinct-degree stage: a batch's composition
// took 8.7 ms with 200 steps, 5.5 with 400. Whole factorizations
// (farm-bench, 7 pairs, GF(65521) and GF(2^31 - 1)) with 3, 4, 5, 6 and 8
// times ceil_sqrt(n) steps: 3 against 4, 1.06 and 1.07 of the time; 5
// against 4, 0.975 and 0.974, but past the two tables; 6 against 5, 1.04 and
// 1.03; 8 against 5, 1.05 and 1.04. The cap stays in rows as it was
// measured, for tables of either width (rows16).
inline uint32_t comp_steps_whole(uint32_t n, uint32_t uses, bool rows16) {
  const uint64_t most = comp_steps_max(n, rows16);
  const uint64_t wide = std::min<uint64_t>({2 * most, comp_table_cap_words / std::max(n, 1u), n});
  return comp_steps_up_to(n, uses, std::max(most, wide));
}

}  // namespace kelbo

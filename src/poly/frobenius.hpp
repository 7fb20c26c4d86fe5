// Powers of the Frobenius map modulo f: g -> g^(p^k) mod f, which is g(h) mod
// f for h = x^(p^k) mod f. Either k successive p-th powers or a composition
// through the table of h, whichever costs less for the sizes at hand.
#pragma once
#include <algorithm>

#include "poly/compose.hpp"
#include "poly/engine.hpp"
#include "poly/power.hpp"

namespace kelbo {

// The costs below are in products modulo f of the same degree, measured by
// kelbo_bench_arith (BM_FrobeniusStep against BM_ProductModulo): a squaring
// costs half a product, a product with the running power 0.9 of one.
inline constexpr double frobenius_square_cost = 0.5, frobenius_multiply_cost = 0.9;

// One p-th power by binary powering: a squaring per bit, a product per set bit.
inline double frobenius_power_cost(uint32_t p) {
  uint32_t bits = 0, ones = 0;
  for (uint32_t e = p; e; e >>= 1) {
    ++bits;
    ones += e & 1;
  }
  return frobenius_square_cost * (bits - 1) + frobenius_multiply_cost * (ones - 1);
}

// A composition: the table's combinations, about n^2 multiply-adds, of which
// n log n cost comp_combine_per_product products (four times as many where
// the sums are split in halves), and the Horner steps, n / m products.
inline constexpr double comp_combine_per_product = 1.0 / 88, comp_combine_per_product_wide = 1.0 / 24;

// Baby steps for a table of h used `uses` times at degree n: more steps cost
// more once and save Horner steps every time; the table stays within
// comp_table_cap_words, and past ceil_sqrt(n) steps within n.
inline constexpr uint64_t comp_table_cap_words = uint64_t{1} << 21;
inline uint32_t comp_steps_for(uint32_t n, uint32_t uses) {
  uint64_t m = ceil_sqrt(n);
  while ((m + 1) * (m + 1) <= uint64_t{n} * (uses ? uses : 1) && (m + 1) * n <= comp_table_cap_words && m + 1 <= n) ++m;
  return static_cast<uint32_t>(m);
}

// The most words a table from comp_steps_for holds at degree n, whatever its
// uses: m n rows (m grows past ceil_sqrt(n) only while the rows stay within
// the cap and m within n), h^m, and h^m kept for products with operands of n
// coefficients.
template <class Mul>
uint64_t frobenius_table_words(uint32_t n) {
  const uint64_t rows = std::max(uint64_t{ceil_sqrt(n)} * n, std::min(comp_table_cap_words, uint64_t{n} * n));
  return rows + 2 * block_words(uint64_t{n} + 1) + Mul::factor_kept_words(n, n + 1);
}

template <class Mul>
FrobeniusPower Engine<Mul>::frobenius_prepare(const Polynomial& h, uint32_t k, const Modulus& M, uint32_t uses) {
  Engine<Mul>& E = *this;
  FrobeniusPower F;
  F.k = k;
  const uint32_t n = M.g->deg;
  const uint32_t m = comp_steps_for(n, uses);
  double log_n = 1;
  for (uint32_t v = n; v > 1; v >>= 1) log_n += 1;
  const double combine = comp_combine_wide(E.field, m) ? comp_combine_per_product_wide : comp_combine_per_product;
  const double compose = combine * n / log_n + (n / m + 1) + static_cast<double>(m) / (uses ? uses : 1);
  const double powering = static_cast<double>(k) * frobenius_power_cost(E.field.p);
  F.by_powering = powering <= compose;
  if (!F.by_powering) F.table = comp_table_build(E, h, M, m);
  return F;
}

template <class Mul>
void Engine<Mul>::frobenius_apply(PolyBlock* result, const PolyBlock* g, const FrobeniusPower& F, const Modulus& M) {
  Engine<Mul>& E = *this;
  if (!F.by_powering) {
    poly_compose_table(E, result, g, F.table, M);
    return;
  }
  poly_copy(result, g);
  for (uint32_t i = 0; i < F.k; ++i) E.poly_powmod(result, result, E.field.p, M);
}

}  // namespace kelbo

// Powers of the Frobenius map modulo f: g -> g^(p^k) mod f, which is g(h) mod
// f for h = x^(p^k) mod f. Either k successive p-th powers or a composition
// through the table of h, whichever costs less for the sizes at hand.
#pragma once
#include "poly/compose.hpp"
#include "poly/engine.hpp"
#include "poly/power.hpp"

namespace kelbo {

// Products modulo f that one p-th power costs: the squarings and the
// multiplications of binary powering.
inline uint32_t frobenius_power_products(uint32_t p) {
  uint32_t bits = 0, ones = 0;
  for (uint32_t e = p; e; e >>= 1) {
    ++bits;
    ones += e & 1;
  }
  return bits - 1 + ones - 1;
}

// The composition's cost in products modulo f of degree n: the table's
// combinations (about n^2 multiply-adds, worth comp_combine_per_product
// products' time per n log n) and the Horner steps (n / m products).
inline constexpr double comp_combine_per_product = 1.0 / 64;

// Baby steps for a table of h used `uses` times at degree n: more steps cost
// more once and save Horner steps every time; the table stays within
// comp_table_cap_words.
inline constexpr uint64_t comp_table_cap_words = uint64_t{1} << 21;
inline uint32_t comp_steps_for(uint32_t n, uint32_t uses) {
  uint64_t m = ceil_sqrt(n);
  while ((m + 1) * (m + 1) <= uint64_t{n} * (uses ? uses : 1) && (m + 1) * n <= comp_table_cap_words) ++m;
  return static_cast<uint32_t>(m);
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
  const double compose = comp_combine_per_product * n / log_n + (n / m + 1) + static_cast<double>(m) / (uses ? uses : 1);
  const double powering = static_cast<double>(k) * frobenius_power_products(E.field.p);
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

// The factorization driver: leading coefficient, then the three stages, with
// each equal-degree result sorted.
#pragma once
#include <algorithm>

#include "factor/distinct_degree.hpp"
#include "factor/equal_degree.hpp"
#include "factor/factor_list.hpp"
#include "factor/square_free.hpp"
#include "poly/engine.hpp"

namespace kelbo {

// Lower degree first; equal degrees compare coefficients from the top down.
inline bool factor_less(const FactorEntry& a, const FactorEntry& b) {
  const PolyBlock* x = a.poly.get();
  const PolyBlock* y = b.poly.get();
  if (x->deg != y->deg) return x->deg < y->deg;
  for (uint32_t i = x->deg + 1; i-- > 0;) {
    if ((*x)[i] != (*y)[i]) return (*x)[i] < (*y)[i];
  }
  return false;
}

// Fills out (empty on entry): the leading coefficient when it is not 1, then
// the monic irreducible factors by ascending multiplicity, each equal-degree
// group in factor_less order. A constant, zero included, is its own entry.
// The caller's polynomial is not changed.
template <class Mul>
void factor_polynomial(const Polynomial& input, FactorList& out) {
  Polynomial f = poly_clone(input);
  poly_trim(f.get());
  if (f->deg == 0) {
    out.push_back({1, f});
    return;
  }
  const uint32_t c = f[f->deg];
  if (c != 1) {
    Polynomial lead = poly_new(0);
    lead[0] = c;
    out.push_back({1, lead});
  }
  const uint32_t t = field_inv(c);
  for (uint32_t i = 0; i <= f->deg; ++i) f[i] = field_mul(f[i], t);

  SquareFreeMap parts;
  square_free_factor<Mul>(f, parts);
  for (auto& [m, s] : parts) {
    FactorList groups;
    distinct_degree_factor<Mul>(s, groups);
    for (auto& [d, g] : groups) {
      FactorList irreducible;
      equal_degree_factor<Mul>(g, irreducible, d);
      std::sort(irreducible.begin(), irreducible.end(), factor_less);
      for (auto& e : irreducible) out.push_back({m, std::move(e.poly)});
    }
  }
}

}  // namespace kelbo

// The factorization driver: leading coefficient, then the three stages, with
// each equal-degree result sorted.
#pragma once
#include <algorithm>

#include "factor/distinct_degree.hpp"
#include "factor/equal_degree.hpp"
#include "factor/factor_list.hpp"
#include "factor/square_free.hpp"
#include "field/progress.hpp"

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
// The caller's polynomial is not changed. The engine's workspace covers the
// polynomial's recorded degree; the stages report to sink.
template <class E>
void factor_polynomial(E& eng, const Polynomial& input, FactorList& out, const Progress& sink) {
  const Field& F = eng.field;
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
  const uint32_t t = field_inv(F, c);
  for (uint32_t i = 0; i <= f->deg; ++i) f[i] = field_mul(F, f[i], t);

  SquareFreeMap parts;
  square_free_factor(eng, f, parts, sink);
  for (auto& [m, s] : parts) {
    FactorList groups;
    distinct_degree_factor(eng, s, groups, sink);
    for (auto& [d, g] : groups) {
      FactorList irreducible;
      equal_degree_factor(eng, g, irreducible, d, sink);
      std::sort(irreducible.begin(), irreducible.end(), factor_less);
      for (auto& e : irreducible) out.push_back({m, std::move(e.poly)});
    }
  }
}

}  // namespace kelbo

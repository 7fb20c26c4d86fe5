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
//
// The input and the output entries hold one coefficient per slot; inside, the
// polynomials are in the engine's own form (poly_import, poly_export).
template <class E>
void factor_polynomial(E& eng, const Polynomial& input, FactorList& out, const Progress& sink) {
  Polynomial whole = poly_clone(input);
  poly_trim(whole.get());
  if (whole->deg == 0) {
    out.push_back({1, whole});
    return;
  }
  const uint32_t c = whole[whole->deg];
  if (c != 1) {
    Polynomial lead = poly_new(0);
    lead[0] = c;
    out.push_back({1, lead});
  }
  Polynomial f = eng.poly_import(whole);
  whole.release();
  eng.poly_scale(f.get(), field_inv(eng.field, c));

  SquareFreeMap parts;
  square_free_factor(eng, f, parts, sink);
  for (auto& [m, s] : parts) {
    FactorList groups;
    distinct_degree_factor(eng, s, groups, sink);
    for (auto& [d, g] : groups) {
      FactorList irreducible;
      equal_degree_factor(eng, g, irreducible, d, sink);
      for (auto& e : irreducible) e.poly = eng.poly_export(e.poly);
      std::sort(irreducible.begin(), irreducible.end(), factor_less);
      for (auto& e : irreducible) out.push_back({m, std::move(e.poly)});
    }
  }
}

}  // namespace kelbo

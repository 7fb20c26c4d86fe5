// The factorization driver: leading coefficient, then the three stages, with
// each equal-degree result sorted.
#pragma once
#include <algorithm>

#include "factor/distinct_degree.hpp"
#include "factor/domain.hpp"
#include "factor/equal_degree.hpp"
#include "factor/factor_list.hpp"
#include "factor/square_free.hpp"
#include "factor/progress.hpp"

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
// The caller's polynomial (of any recorded degree up to the engine's bound,
// trimmed or not) is not changed; the stages report to sink.
//
// The input and the output entries hold one coefficient per slot; inside, the
// polynomials are in the engine's own form (poly_import, poly_export). The
// output's blocks come from the engine's pool: they stay on its thread.
template <FactorDomain E>
void factor_polynomial(E& eng, const PolyBlock* input, FactorList& out, const Progress& sink) {
  using Poly = typename E::Poly;
  const uint32_t n = poly_trimmed_degree(input);
  const uint32_t c = (*input)[n];
  if (n == 0 || c != 1) {
    Polynomial lead = poly_new(0, &eng.ws.pool);
    lead[0] = c;
    out.push_back({1, std::move(lead)});
    if (n == 0) return;
  }
  Poly f = eng.poly_import(input);
  eng.poly_trim(f.get());
  eng.poly_scale(f.get(), eng.inverse(c));

  SquareFreeMapOf<Poly> parts;
  square_free_factor(eng, f, parts, sink);
  for (auto& [m, s] : parts) {
    FactorListOf<Poly> groups;
    distinct_degree_factor(eng, s, groups, sink);
    for (auto& [d, g] : groups) {
      FactorListOf<Poly> found;
      equal_degree_factor(eng, g, found, d, sink);
      FactorList irreducible;
      irreducible.reserve(found.size());
      for (auto& e : found) irreducible.push_back({e.count, eng.poly_export(e.poly)});
      found.clear();
      std::sort(irreducible.begin(), irreducible.end(), factor_less);
      for (auto& e : irreducible) out.push_back({m, std::move(e.poly)});
    }
  }
}

}  // namespace kelbo

// The factorization driver: the leading coefficient apart, then the three
// stages, with each equal-degree result sorted.
#pragma once
#include <algorithm>

#include "factor/distinct_degree.hpp"
#include "factor/domain.hpp"
#include "factor/equal_degree.hpp"
#include "factor/factor_list.hpp"
#include "factor/progress.hpp"
#include "factor/square_free.hpp"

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

// out := the leading coefficient and the monic irreducible factors by
// ascending multiplicity, each equal-degree group in factor_less order
// (out.factors empty on entry). The caller's polynomial (of any recorded
// degree up to the engine's bound, trimmed or not) is not changed; the
// stages report to sink and stop, throwing Cancelled, when the engine's
// cancel flag is set.
//
// The input and the output's factors hold one coefficient per slot; inside,
// the polynomials are in the engine's own form (poly_import, poly_export).
// The output's blocks come from the engine's pool: they stay on its thread.
template <FactorDomain E>
void factor_polynomial(E& eng, const PolyBlock* input, Factored& out, const Progress& sink) {
  using Poly = typename E::Poly;
  const uint32_t n = poly_trimmed_degree(input);
  out.leading = (*input)[n];
  if (n == 0) return;
  Poly f = eng.poly_import(input);
  eng.poly_trim(f.get());
  eng.poly_scale(f.get(), eng.inverse(out.leading));

  SquareFreeMapOf<Poly> parts;
  progress_report(sink, "square-free", 0, 1);
  square_free_factor(eng, f, parts, sink);
  progress_report(sink, "square-free", 1, 1);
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
      for (auto& e : irreducible) out.factors.push_back({m, std::move(e.poly)});
    }
  }
}

}  // namespace kelbo

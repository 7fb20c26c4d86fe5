// One polynomial text through one engine: workspace, parse, factor, print,
// release.
#include <algorithm>
#include <cstdio>

#include "app/polynomial_text.hpp"
#include "factor/factor_polynomial.hpp"

namespace kelbo {

template <class Mul>
void factor_and_print(Session& s, Engine<Mul>& E, char* text, uint32_t max_degree) {
  if (!s.field_selected) {
    std::fputs("Please specify a finite field before factoring a polynomial!\n", stderr);
    return;
  }
  const Progress sink = s.progress();
  if (!E.workspace_init(field_make(s.field_prime), max_degree, sink)) return;
  {
    Polynomial poly = poly_new(max_degree);
    std::fill(poly->coeffs(), poly->coeffs() + std::size_t{max_degree} + 1, 0u);
    if (parse_polynomial(text, max_degree, s.field_prime, poly.get())) {
      FactorList factors;
      factor_polynomial(E, poly, factors, sink);
      print_factors(factors);
      s.factored_any = true;
    }
  }
  E.workspace_release();
}

template void factor_and_print<KaratsubaMul>(Session&, Engine<KaratsubaMul>&, char*, uint32_t);
template void factor_and_print<PrimalFftMul>(Session&, Engine<PrimalFftMul>&, char*, uint32_t);

}  // namespace kelbo

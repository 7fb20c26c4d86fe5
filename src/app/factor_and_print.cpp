// One polynomial text through one engine: workspace, parse, factor, print,
// release.
#include <algorithm>
#include <cstdio>

#include "app/polynomial_text.hpp"
#include "app/state.hpp"
#include "factor/driver.hpp"
#include "fft/fft_mul.hpp"
#include "poly/engine.hpp"
#include "poly/karatsuba_mul.hpp"

namespace kelbo {

template <class Mul>
void factor_and_print(char* text, uint32_t max_degree) {
  using E = Engine<Mul>;
  if (!field_selected) {
    std::fputs("Please specify a finite field before factoring a polynomial!\n", stderr);
    return;
  }
  if (!E::workspace_init(max_degree)) return;
  {
    Polynomial poly = poly_new(max_degree);
    std::fill(poly->coeffs(), poly->coeffs() + std::size_t{max_degree} + 1, 0u);
    if (parse_polynomial(text, max_degree, poly.get())) {
      FactorList factors;
      factor_polynomial<Mul>(poly, factors);
      print_factors(factors);
      factored_any = true;
    }
  }
  E::workspace_release();
}

template void factor_and_print<KaratsubaMul>(char*, uint32_t);
template void factor_and_print<PrimalFftMul>(char*, uint32_t);

}  // namespace kelbo

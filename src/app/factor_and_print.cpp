// One polynomial text through one engine: workspace, parse, factor, print,
// release.
#include <algorithm>
#include <cstdio>

#include "app/polynomial_text.hpp"
#include "factor/factor_polynomial.hpp"

namespace kelbo {

namespace {

// Parses text and, when it is accepted, factors it with the engine (whose
// workspace is set up) and prints the result line.
template <class E>
void parse_factor_print(Session& s, E& engine, char* text, uint32_t max_degree, const Progress& sink) {
  Polynomial poly = poly_new(max_degree);
  std::fill(poly->coeffs(), poly->coeffs() + std::size_t{max_degree} + 1, 0u);
  if (parse_polynomial(text, max_degree, s.field_prime, poly.get())) {
    FactorList factors;
    factor_polynomial(engine, poly, factors, sink);
    print_factors(factors);
    s.factored_any = true;
  }
}

}  // namespace

template <class Mul>
void factor_and_print(Session& s, Engine<Mul>& E, char* text, uint32_t max_degree) {
  if (!s.field_selected) {
    std::fputs("Please specify a finite field before factoring a polynomial!\n", stderr);
    return;
  }
  const Progress sink = s.progress();
  const Field F = field_make(s.field_prime);
  if (F.p == 2) {
    // GF(2) goes to the packed engine in either mode, with the mode's limits,
    // memory check and set-up note.
    if (!Mul::accepts(F, max_degree)) return;
    if (!s.gf2.workspace_init(max_degree, Engine<Mul>::factoring_bytes(F, max_degree))) return;
    Mul::note(max_degree, sink);
    parse_factor_print(s, s.gf2, text, max_degree, sink);
    s.gf2.workspace_release();
    return;
  }
  if (!E.workspace_init(F, max_degree, sink)) return;
  parse_factor_print(s, E, text, max_degree, sink);
  E.workspace_release();
}

template void factor_and_print<KaratsubaMul>(Session&, Engine<KaratsubaMul>&, char*, uint32_t);
template void factor_and_print<PrimalFftMul>(Session&, Engine<PrimalFftMul>&, char*, uint32_t);

}  // namespace kelbo

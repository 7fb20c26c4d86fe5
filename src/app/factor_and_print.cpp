// One polynomial text: the mode's limits and the memory check, then parse,
// factor over the field's engine, print.
#include <algorithm>
#include <cstdio>
#include <string>

#include "app/commands.hpp"
#include "app/modes.hpp"
#include "engine/engine.hpp"
#include "factor/factor_polynomial.hpp"
#include "factor/memory_need.hpp"
#include "gf2/gf2_engine.hpp"
#include "text/memory_check.hpp"
#include "text/polynomial_text.hpp"

namespace kelbo {

void factor_and_print(Session& s, char* text, uint32_t max_degree) {
  if (!s.field_selected) {
    std::fputs("Please specify a finite field before factoring a polynomial!\n", stderr);
    return;
  }
  const Progress sink = s.progress();
  const uint32_t p = s.field_prime;
  if (s.use_fft ? !PrimalFftMul::accepts(p, max_degree) : !KaratsubaMul::accepts(p, max_degree)) return;
  if (!memory_fits(factoring_bytes(p, max_degree), s.physical_memory)) {
    std::fputs(memory_refusal(max_degree).c_str(), stderr);
    return;
  }
  if (s.use_fft) PrimalFftMul::note(max_degree, sink);

  Polynomial poly = poly_new(max_degree);
  std::fill(poly->coeffs(), poly->coeffs() + std::size_t{max_degree} + 1, 0u);
  std::string error;
  if (!parse_polynomial(text, max_degree, p, poly.get(), error)) {
    std::fputs(error.c_str(), stderr);
    return;
  }
  FactorList factors;
  if (p == 2) {
    // GF(2) goes to the packed engine in either mode.
    Gf2Engine E(session_gf2_context(s), s.ws, max_degree);
    factor_polynomial(E, poly.get(), factors, sink);
  } else {
    Engine E(session_context(s, p, max_degree), s.ws, max_degree);
    factor_polynomial(E, poly.get(), factors, sink);
  }
  std::string line;
  format_factors(factors, line);
  std::fwrite(line.data(), 1, line.size(), stdout);
  s.factored_any = true;
}

}  // namespace kelbo

// kelbo's C++ interface in a few calls: a one-off factorization from
// coefficients, a Factorizer kept over a stream of texts in one field, an
// irreducibility test, and two refusals with the program's messages.
#include <kelbo/kelbo.hpp>

#include <cstdint>
#include <cstdio>
#include <vector>

int main() {
  // x^4 + 4 over GF(5), coefficients lowest degree first.
  const kelbo::PrimeField gf5(5);
  const std::vector<std::uint32_t> f = {4, 0, 0, 0, 1};
  const kelbo::Factorization r = kelbo::factor(gf5, f);
  std::printf("x^4+4 over GF(5): %s", kelbo::format(r).c_str());
  for (const kelbo::Factor& g : r.factors)
    std::printf("  degree %u, multiplicity %u, constant term %u\n", g.degree(), g.multiplicity, g.coefficients[0]);

  // Many polynomials over one field: the Factorizer keeps its tables.
  kelbo::Factorizer gf65521(kelbo::PrimeField(65521));
  for (const char* text : {"x^6 - 1", "3x^4 + 2 x ^ 5 + 3 - 1 x", "2x^3 + 4x^2 + 2x"})
    std::printf("%s: %s", text, kelbo::format(gf65521.factor(gf65521.parse(text))).c_str());
  const std::vector<std::uint32_t> g = {1, 0, 1};
  std::printf("x^2+1 irreducible over GF(65521): %s\n", gf65521.is_irreducible(g) ? "yes" : "no");

  // Refusals throw kelbo::Error with the program's message.
  try {
    kelbo::PrimeField bad(91);
  } catch (const kelbo::Error& e) {
    std::printf("GF(91): %s", e.what());
  }
  try {
    gf65521.parse("x^2 + y");
  } catch (const kelbo::Error& e) {
    std::printf("x^2 + y: %s", e.what());
  }
  return 0;
}

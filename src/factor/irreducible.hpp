// Whether a polynomial is irreducible, without factoring it: Rabin's test.
// A monic f of degree n >= 2 is irreducible exactly when x^(p^n) = x mod f
// and gcd(x^(p^(n/q)) - x, f) = 1 for every prime q dividing n. A linear
// factor is looked for first (gcd(x^p - x, f)), which settles most reducible
// polynomials at the cost of one power; each x^(p^m) mod f then takes about
// log2 m Frobenius powers, composed through kept tables, where the
// distinct-degree stage would take about sqrt(n) and equal-degree splitting
// would follow.
#pragma once
#include <cstdint>

#include "engine/poly_block.hpp"
#include "factor/domain.hpp"

namespace kelbo {

// True when input (one coefficient per slot, of any recorded degree up to the
// engine's bound, trimmed or not) is irreducible over the engine's field. A
// constant, zero included, is not; a polynomial of degree 1 is. The input is
// not changed.
// Instantiated for both engines in the library.
template <FactorDomain E>
bool polynomial_is_irreducible(E& eng, const PolyBlock* input);

}  // namespace kelbo

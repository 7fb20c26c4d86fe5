// Whether a polynomial is irreducible, without factoring it: Rabin's test.
// A monic f of degree n >= 2 is irreducible exactly when x^(p^n) = x mod f
// and gcd(x^(p^(n/q)) - x, f) = 1 for every prime q dividing n.
//
// A linear factor is looked for first (gcd(x^p - x, f)), which settles most
// reducible polynomials at the cost of one power. The powers x^(p^m) then go
// by baby steps and giant steps: with t = ceil(sqrt(n)), the baby steps h_b =
// x^(p^b) for b < t and the giant steps H_a = x^(p^(a t)), one Frobenius step
// each, about 2 sqrt(n) in all through two kept tables. An irreducible factor
// g divides x^(p^m) - x exactly when it divides H_a - h_b for m = a t - b,
// since the Frobenius map is one to one modulo g; so each check is one gcd of
// f with H_a - h_b, and the last compares H_a with h_b (a factor of f whose
// degree does not divide n fails it; one that does, below n, fails a gcd).
// The checks run in the order of m, the smaller ones first, and the first
// that fails ends the test. The distinct-degree stage would take about as
// many steps and n/2 products modulo f besides, and equal-degree splitting
// would follow.
#pragma once
#include <cstdint>

#include "engine/poly_block.hpp"
#include "factor/domain.hpp"

namespace kelbo {

// True when input (one coefficient per slot, of any recorded degree up to the
// engine's bound, trimmed or not) is irreducible over the engine's field. A
// constant, zero included, is not; a polynomial of degree 1 is. The input is
// not changed. Instantiated for both engines in the library.
template <FactorDomain E>
bool polynomial_is_irreducible(E& eng, const PolyBlock* input);

}  // namespace kelbo

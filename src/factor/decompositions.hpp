// What a caller may want of a polynomial short of its factorization, from
// the same stages: its roots in GF(p), its square-free decomposition, and its
// distinct-degree decomposition. Each takes the input as the driver does (one
// coefficient per slot, any recorded degree up to the engine's bound, not
// changed), reports to sink and stops, throwing Cancelled, when the engine's
// cancel flag is set. Instantiated for both engines in the library.
#pragma once
#include <cstdint>
#include <vector>

#include "engine/poly_block.hpp"
#include "factor/domain.hpp"
#include "factor/factor_list.hpp"
#include "factor/progress.hpp"

namespace kelbo {

// A root a of f in GF(p) and the multiplicity of x - a in f.
struct RootEntry {
  uint32_t root;
  uint32_t multiplicity;
};

// out := the roots of input, ascending (none for a constant, zero too):
// the square-free stage, then for each part s, gcd(s, x^p - x) by powering
// modulo s, split into its linear factors by the equal-degree stage.
template <FactorDomain E>
void find_roots(E& eng, const PolyBlock* input, std::vector<RootEntry>& out, const Progress& sink);

// out := the leading coefficient and, for each multiplicity m, the monic
// square-free product of the irreducible factors of multiplicity m, by
// ascending m (entries' counts).
template <FactorDomain E>
void square_free_decompose(E& eng, const PolyBlock* input, Factored& out, const Progress& sink);

// out := the leading coefficient and, for each degree d, the product of the
// irreducible factors of degree d with their multiplicities, by ascending d
// (entries' counts); the products and the leading coefficient multiply back
// to the input.
template <FactorDomain E>
void distinct_degree_decompose(E& eng, const PolyBlock* input, Factored& out, const Progress& sink);

// True when input has no repeated factor: gcd(f, f') = 1. A nonzero
// constant is square-free, zero is not.
template <FactorDomain E>
bool polynomial_is_square_free(E& eng, const PolyBlock* input);

}  // namespace kelbo

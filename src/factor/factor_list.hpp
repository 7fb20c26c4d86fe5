// The containers that carry factors from stage to stage, for the polynomial
// type of either engine, and the program's result: the same over GF(p)
// polynomials of one coefficient per slot.
#pragma once
#include <cstdint>
#include <map>
#include <vector>

#include "engine/poly_block.hpp"

namespace kelbo {

// A count and a shared polynomial: the multiplicity in the driver's result,
// the degree of every irreducible factor in a distinct-degree group, 1 in an
// equal-degree result.
template <class Poly>
struct FactorEntryOf {
  uint32_t count;
  Poly poly;
};

template <class Poly>
using FactorListOf = std::vector<FactorEntryOf<Poly>>;

// Multiplicity -> monic square-free product of the factors of that
// multiplicity, ascending. Never looked up under a missing key: operator[]
// would default-construct a polynomial handle, which does not compile.
template <class Poly>
using SquareFreeMapOf = std::map<uint32_t, Poly>;

using FactorEntry = FactorEntryOf<Polynomial>;
using FactorList = FactorListOf<Polynomial>;
using SquareFreeMap = SquareFreeMapOf<Polynomial>;

// A polynomial as its leading coefficient times its monic irreducible
// factors with their multiplicities (a constant, zero too, has none).
struct Factored {
  uint32_t leading = 0;
  FactorList factors;
};

}  // namespace kelbo

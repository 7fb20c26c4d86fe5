// The containers that carry factors from stage to stage.
#pragma once
#include <cstdint>
#include <map>
#include <vector>

#include "field/field.hpp"
#include "field/poly_block.hpp"
#include "poly/add_sub.hpp"

namespace kelbo {

// A count and a shared polynomial: the multiplicity in the driver's result,
// the degree of every irreducible factor in a distinct-degree group, 1 in an
// equal-degree result.
struct FactorEntry {
  uint32_t count;
  Polynomial poly;
};

using FactorList = std::vector<FactorEntry>;

// Multiplicity -> monic square-free product of the factors of that
// multiplicity, ascending. Never looked up under a missing key: operator[]
// would default-construct a Polynomial, which is fatal.
using SquareFreeMap = std::map<uint32_t, Polynomial>;

}  // namespace kelbo

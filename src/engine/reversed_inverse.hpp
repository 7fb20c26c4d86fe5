// The inverse of a reversed divisor as a power series, shared by the Modulus,
// exact quotients and the half-gcd's long division steps.
#pragma once
#include <cstdint>

#include "engine/engine.hpp"

namespace kelbo::detail {

// v := the inverse of r (m + 1 coefficients, r_0 != 0) as a power series to
// precision q + 1: by the plain recurrence when that is short, else by
// Newton's iteration. v has room for q + 1 coefficients; returns v's length
// with its zero top left out.
uint32_t reversed_inverse(Engine& E, uint32_t* v, const uint32_t* r, uint32_t m, uint32_t q);

}  // namespace kelbo::detail

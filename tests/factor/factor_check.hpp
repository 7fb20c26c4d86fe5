// An independent judge of a factorization: it knows nothing of the stages and
// checks a FactorList against the polynomial it claims to factor.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>

#include "factor/factor_list.hpp"
#include "reference/naive.hpp"

namespace factorcheck {

// Rabin's test on a monic f, with the p-th power map applied as the matrix of
// x^(i p) mod f (it is linear over GF(p)), so that n Frobenius steps cost n
// matrix products instead of n modular powers. Same answers as
// naive::is_irreducible, affordable at degree several hundred for any p.
bool is_irreducible(const naive::Poly& f, uint64_t p);

// Success when out is the complete factorization of input over GF(p) in the
// order the driver promises:
// - a constant input (zero included) gives exactly one entry (1, input);
// - otherwise the leading coefficient comes first as (1, c) when c != 1, and
//   every other entry is a monic irreducible factor with a positive count;
// - the factors are pairwise distinct;
// - they ascend by count, and within one count by degree, then by the
//   coefficients compared from the top down;
// - c times the product of factor^count is the input.
// Distinct irreducibles whose product is the input are its factorization, so
// the counts are then the true multiplicities.
::testing::AssertionResult is_factorization(const naive::Poly& input, const kelbo::FactorList& out,
                                            uint64_t p);

}  // namespace factorcheck

// The polynomial text syntax and the result line.
#pragma once
#include <cstdint>

#include "app/session.hpp"
#include "engine/poly_block.hpp"
#include "factor/factor_list.hpp"

namespace kelbo {

// Fills poly (zeroed, room for max_degree + 1 coefficients) from text, a sum
// of terms [sign] [coefficient] [x [^ exponent]] over GF(p). A later term
// replaces an earlier one of the same exponent; the recorded degree is the
// largest exponent with a nonzero coefficient. Prints the first error on
// standard error and returns false. text is cut in place while it is read.
bool parse_polynomial(char* text, uint32_t max_degree, uint32_t p, PolyBlock* poly);

// Writes the factor list as one result line on standard output.
void print_factors(const FactorList& factors);

// Factors text over the session's field in the session's mode and prints its
// result line, or the reason it is refused on standard error.
void factor_and_print(Session& s, char* text, uint32_t max_degree);

}  // namespace kelbo

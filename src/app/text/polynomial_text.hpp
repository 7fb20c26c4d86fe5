// The polynomial text syntax and the result line.
#pragma once
#include <cstdint>
#include <string>

#include "engine/poly_block.hpp"
#include "factor/factor_list.hpp"

namespace kelbo {

// Fills poly (zeroed, room for max_degree + 1 coefficients) from text, a sum
// of terms [sign] [coefficient] [x [^ exponent]] over GF(p). A later term
// replaces an earlier one of the same exponent; the recorded degree is the
// largest exponent with a nonzero coefficient. On the first error returns
// false with its message in `error`. text is cut in place while it is read
// and put back as it was.
bool parse_polynomial(char* text, uint32_t max_degree, uint32_t p, PolyBlock* poly, std::string& error);

// Appends the factor list as one result line, newline included.
void format_factors(const FactorList& factors, std::string& line);

// Appends one entry of a result line, without the blank before it: the
// constant coeffs[0] when deg is 0, otherwise the polynomial of coefficients
// coeffs[0 .. deg] in parentheses; then ^count when count exceeds 1.
void format_entry(std::string& line, const uint32_t* coeffs, uint32_t deg, uint32_t count);

// "Degree %u needs more memory than this machine has!\n"
std::string memory_refusal(uint32_t D);

}  // namespace kelbo

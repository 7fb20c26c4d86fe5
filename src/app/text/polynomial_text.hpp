// The polynomial text syntax and the result line.
#pragma once
#include <cstdint>
#include <string>

#include "engine/poly_block.hpp"
#include "factor/factor_list.hpp"
#include "text/refusal.hpp"

namespace kelbo {

// Fills poly (zeroed, room for max_degree + 1 coefficients) from text, a sum
// of terms [sign] [coefficient] [x [^ exponent]] over GF(p). A later term
// replaces an earlier one of the same exponent; the recorded degree is the
// largest exponent with a nonzero coefficient. Refuses at the first error.
// text is cut in place while it is read and put back as it was.
Refusal parse_polynomial(char* text, uint32_t max_degree, uint32_t p, PolyBlock* poly);

// The result line, built entry by entry: the leading coefficient when it is
// not 1 or when no factor follows (a constant), then each factor with its
// multiplicity, separated by blanks, and the newline.
class ResultLine {
 public:
  // Starts the line in `line` (appending to what it holds).
  ResultLine(std::string& line, uint32_t leading, bool has_factors);
  // The monic factor of coefficients coeffs[0 .. deg], deg >= 1.
  void factor(const uint32_t* coeffs, uint32_t deg, uint32_t multiplicity);
  void end() { line_.push_back('\n'); }

 private:
  void entry(const uint32_t* coeffs, uint32_t deg, uint32_t count);
  std::string& line_;
  bool first_ = true;
};

// Appends the polynomial of coefficients coeffs[0 .. deg] (trimmed) as the
// result line writes a factor, without the parentheses: "x^2+4x+1", "3x",
// "0"; the parser reads it back.
void format_polynomial(std::string& text, const uint32_t* coeffs, uint32_t deg);

// The whole line of a driver's result.
void format_factored(const Factored& f, std::string& line);

}  // namespace kelbo

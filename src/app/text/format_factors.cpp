/*
 * Builds the result line as text. Coefficients are unsigned, so terms are joined by '+' alone:
 * coefficients {1, 2, 1} with count 2 become "(x^2+2x+1)^2".
 */
#include <string>

#include "text/message.hpp"
#include "text/polynomial_text.hpp"

namespace kelbo {
namespace {

// Digits come out lowest first and are pushed in reverse. The do loop makes 0 print as "0", and
// ten digits at most fit the buffer.
void append_number(std::string& line, uint32_t v) {
  char digits[12];
  int n = 0;
  do {
    digits[n++] = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v);
  while (n) line.push_back(digits[--n]);
}

}  // namespace

void format_entry(std::string& line, const uint32_t* coeffs, uint32_t deg, uint32_t count) {
  if (deg == 0) {
    append_number(line, coeffs[0]);
  } else {
    line.push_back('(');
    bool first_term = true;
    // Tests before decrementing, so the unsigned d still visits 0 and then stops.
    for (uint32_t d = deg + 1; d-- > 0;) {
      const uint32_t a = coeffs[d];
      if (a == 0) continue;
      if (!first_term) line.push_back('+');
      first_term = false;
      // A coefficient of 1 is left out before x but must be printed as the constant term.
      if (a != 1 || d == 0) append_number(line, a);
      if (d >= 1) line.push_back('x');
      if (d >= 2) {
        line.push_back('^');
        append_number(line, d);
      }
    }
    line.push_back(')');
  }
  if (count > 1) {
    line.push_back('^');
    append_number(line, count);
  }
}

// An empty list still yields the newline.
void format_factors(const FactorList& factors, std::string& line) {
  bool first = true;
  for (const FactorEntry& e : factors) {
    if (!first) line.push_back(' ');
    first = false;
    format_entry(line, e.poly->coeffs(), e.poly->deg, e.count);
  }
  line.push_back('\n');
}

std::string memory_refusal(uint32_t D) {
  std::string m;
  append_format(m, "Degree %u needs more memory than this machine has!\n", D);
  return m;
}

}  // namespace kelbo

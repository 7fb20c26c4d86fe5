#include <string>

#include "text/polynomial_text.hpp"

namespace kelbo {
namespace {

// The digits are made from the last one back and appended at once.
void append_number(std::string& line, uint32_t v) {
  char digits[10];
  char* const end = digits + sizeof digits;
  char* first = end;
  do {
    *--first = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v);
  line.append(first, static_cast<std::size_t>(end - first));
}

}  // namespace

void format_polynomial(std::string& text, const uint32_t* coeffs, uint32_t deg) {
  bool first_term = true;
  for (uint32_t d = deg + 1; d-- > 0;) {
    const uint32_t a = coeffs[d];
    if (a == 0 && !(d == 0 && first_term)) continue;  // zero alone is "0"
    if (!first_term) text.push_back('+');
    first_term = false;
    if (a != 1 || d == 0) append_number(text, a);
    if (d >= 1) text.push_back('x');
    if (d >= 2) {
      text.push_back('^');
      append_number(text, d);
    }
  }
}

ResultLine::ResultLine(std::string& line, uint32_t leading, bool has_factors) : line_(line) {
  if (!has_factors || leading != 1) entry(&leading, 0, 1);
}

void ResultLine::factor(const uint32_t* coeffs, uint32_t deg, uint32_t multiplicity) {
  entry(coeffs, deg, multiplicity);
}

// The constant coeffs[0] when deg is 0, otherwise the polynomial of
// coefficients coeffs[0 .. deg] in parentheses; then ^count when count
// exceeds 1.
void ResultLine::entry(const uint32_t* coeffs, uint32_t deg, uint32_t count) {
  if (!first_) line_.push_back(' ');
  first_ = false;
  if (deg == 0) {
    append_number(line_, coeffs[0]);
  } else {
    line_.push_back('(');
    format_polynomial(line_, coeffs, deg);
    line_.push_back(')');
  }
  if (count > 1) {
    line_.push_back('^');
    append_number(line_, count);
  }
}

void format_factored(const Factored& f, std::string& line) {
  ResultLine r(line, f.leading, !f.factors.empty());
  for (const FactorEntry& e : f.factors) r.factor(e.poly->coeffs(), e.poly->deg, e.count);
  r.end();
}

}  // namespace kelbo


/*
 * Reads a polynomial text term by term, straight into the coefficients. parse_polynomial takes the
 * sign, cuts the term off at the next '+' or '-', and parse_term finds the x, reads exponent and
 * coefficient, and stores the value reduced modulo p. Each character overwritten by a NUL is put
 * back before an error can return, so the text ends as it began.
 */
#include "text/message.hpp"
#include "text/numbers.hpp"
#include "text/polynomial_text.hpp"

namespace kelbo {
namespace {

// One term, cut off from the rest of the text: its separator is replaced by a
// NUL while the term is read, so no number reading can run into the next term.
bool parse_term(char* s, char* end, bool negative, uint32_t max_degree, uint32_t p, PolyBlock* poly,
                std::string& error) {
  char* xp = s;
  while (xp < end && *xp != 'x' && *xp != 'X') ++xp;
  uint32_t exponent = 0;
  uint32_t coeff = 0;
  // Without an x the whole term is the constant coefficient and the exponent stays 0.
  if (xp < end) {
    exponent = 1;
    char* after = xp + 1;
    while (is_blank(*after)) ++after;
    if (*after == '^') {
      NumberRead info;
      if (!parse_unsigned(after + 1, exponent, &info)) {
        append_format(error, "Cannot parse exponent 'x%s'!\n", after);
        return false;
      }
      // The clamped exponent would print wrongly, so the message quotes the digits themselves.
      if (info.overflow) {
        const char* d = info.digits;  // the number as it would print: no leading zeros
        while (*d == '0') ++d;
        append_format(error, "Degree %.*s too large, expected %u maximum!\n", static_cast<int>(info.end - d), d,
                     max_degree);
        return false;
      }
    }
    if (xp == s) {
      coeff = 1 % p;
    } else {
      // Ending the text at the x keeps the error message to the coefficient; it must be built
      // before the x is restored.
      const char saved = *xp;
      *xp = '\0';
      const bool ok = parse_residue(s, p, coeff);
      if (!ok) append_format(error, "Cannot parse coefficient '%s'!\n", s);
      *xp = saved;
      if (!ok) return false;
    }
  } else if (!parse_residue(s, p, coeff)) {
    append_format(error, "Cannot parse coefficient '%s'!\n", s);
    return false;
  }
  // Must come before the store, as poly has room only up to max_degree. A negative coefficient is
  // stored as p - coeff, so -2 over GF(5) becomes 3; 0 stays 0 because p is no residue.
  if (exponent > max_degree) {
    append_format(error, "Degree %u too large, expected %u maximum!\n", exponent, max_degree);
    return false;
  }
  (*poly)[exponent] = negative && coeff != 0 ? p - coeff : coeff;
  if (coeff != 0 && exponent > poly->deg) poly->deg = exponent;
  return true;
}

}  // namespace

// An empty text succeeds and leaves poly untouched, but a sign with no term after it is an error.
bool parse_polynomial(char* text, uint32_t max_degree, uint32_t p, PolyBlock* poly, std::string& error) {
  char* s = text;
  while (*s) {
    while (is_blank(*s)) ++s;
    bool negative = false;
    if (*s == '+') {
      ++s;
    } else if (*s == '-') {
      negative = true;
      ++s;
    }
    while (is_blank(*s)) ++s;
    // Any sign ends the term, even after '^', so "x^-2" fails with an unreadable exponent.
    char* end = s;
    while (*end && *end != '+' && *end != '-') ++end;
    const char separator = *end;
    *end = '\0';
    const bool ok = parse_term(s, end, negative, max_degree, p, poly, error);
    *end = separator;
    if (!ok) return false;
    // Resumes at the restored separator, which the next turn reads as the sign: "x^2-1" over GF(3)
    // stores 1 for x^2, then 2 as the constant.
    s = end;
  }
  return true;
}

}  // namespace kelbo

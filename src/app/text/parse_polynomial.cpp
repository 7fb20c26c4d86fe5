
#include "text/messages.hpp"
#include "text/numbers.hpp"
#include "text/polynomial_text.hpp"

namespace kelbo {
namespace {

// One term, cut off from the rest of the text: its separator is replaced by a
// NUL while the term is read, so no number reading can run into the next term.
Refusal parse_term(char* s, char* end, bool negative, uint32_t max_degree, uint32_t p, PolyBlock* poly) {
  char* xp = s;
  while (xp < end && *xp != 'x' && *xp != 'X') ++xp;
  uint32_t exponent = 0;
  uint32_t coeff = 0;
  if (xp < end) {
    exponent = 1;
    char* after = xp + 1;
    while (is_blank(*after)) ++after;
    if (*after == '^') {
      NumberRead info;
      if (!parse_unsigned(after + 1, exponent, &info)) return exponent_unreadable_refusal(after);
      if (info.overflow) {
        const char* d = info.digits;  // the number as it would print: no leading zeros
        while (*d == '0') ++d;
        return degree_above_bound_refusal(d, static_cast<std::size_t>(info.end - d), max_degree);
      }
    }
    if (xp == s) {
      coeff = 1 % p;
    } else {
      const char saved = *xp;
      *xp = '\0';
      Refusal r;
      if (!parse_residue(s, p, coeff)) r = coefficient_unreadable_refusal(s);
      *xp = saved;
      if (r) return r;
    }
  } else if (!parse_residue(s, p, coeff)) {
    return coefficient_unreadable_refusal(s);
  }
  if (exponent > max_degree) return degree_above_bound_refusal(exponent, max_degree);
  (*poly)[exponent] = negative && coeff != 0 ? p - coeff : coeff;
  if (coeff != 0 && exponent > poly->deg) poly->deg = exponent;
  return {};
}

}  // namespace

Refusal parse_polynomial(char* text, uint32_t max_degree, uint32_t p, PolyBlock* poly) {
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
    char* end = s;
    while (*end && *end != '+' && *end != '-') ++end;
    const char separator = *end;
    *end = '\0';
    Refusal r = parse_term(s, end, negative, max_degree, p, poly);
    *end = separator;
    if (r) return r;
    s = end;
  }
  return {};
}

}  // namespace kelbo

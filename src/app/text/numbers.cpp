#include "text/numbers.hpp"

namespace kelbo {

bool parse_unsigned(const char* text, uint32_t& out, NumberRead* info) {
  out = 0;
  const char* s = skip_blanks(text);
  if (*s == '+') ++s;
  if (!is_digit(*s)) return false;
  const char* first = s;
  uint64_t value = 0;
  bool overflow = false;
  for (; is_digit(*s); ++s) {
    value = value * 10 + static_cast<uint64_t>(*s - '0');
    // Clamping keeps the next value * 10 + 9 well inside 64 bits. 4294967295 itself is no
    // overflow.
    if (value > 0xFFFFFFFFu) {
      overflow = true;
      value = 0xFFFFFFFFu;  // keep reading digits, the value is refused anyway
    }
  }
  out = static_cast<uint32_t>(value);
  if (info) *info = NumberRead{first, s, overflow};
  return true;
}

bool parse_residue(const char* text, uint32_t p, uint32_t& out) {
  out = 0;
  const char* s = skip_blanks(text);
  if (*s == '+') ++s;
  if (!is_digit(*s)) return false;
  // Reduced only when the next digit could carry past 2^63, and at the end:
  // a division a digit cost more than the rest of the parse.
  uint64_t r = 0;
  for (; is_digit(*s); ++s) {
    r = r * 10 + static_cast<uint64_t>(*s - '0');
    if (r >= (uint64_t{1} << 59)) r %= p;
  }
  out = static_cast<uint32_t>(r % p);
  return true;
}

uint32_t estimate_max_degree(const char* text) {
  uint32_t estimate = 0;
  for (const char* s = text; *s; ++s) {
    if (*s == 'x' || *s == 'X') {
      estimate = 1;
      break;
    }
  }
  // An x without '^' has exponent 1, hence the first pass; "x^2+x^7" then gives 7, and "x^0" still
  // 1.
  for (const char* s = text; *s; ++s) {
    if (*s != '^') continue;
    uint32_t e = 0;
    NumberRead info;
    if (parse_unsigned(s + 1, e, &info) && !info.overflow && e > estimate) estimate = e;
  }
  return estimate;
}

}  // namespace kelbo

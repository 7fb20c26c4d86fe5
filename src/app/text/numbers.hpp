// Decimal numbers in command texts, and the degree bound of a polynomial text.
#pragma once
#include <cctype>
#include <cstddef>
#include <cstdint>

namespace kelbo {

// The blanks of the "C" locale: space, tab, newline, vertical tab, form feed
// and carriage return, whatever locale the process runs in (and no call a
// character).
inline bool is_blank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
inline bool is_digit(char c) { return c >= '0' && c <= '9'; }
inline char lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }
inline const char* skip_blanks(const char* s) {
  while (is_blank(*s)) ++s;
  return s;
}

// Where parse_unsigned found its digits, and whether they exceed 32 bits.
struct NumberRead {
  const char* digits = nullptr;  // first digit
  const char* end = nullptr;     // just past the last digit
  bool overflow = false;         // the value does not fit 32 bits
};

// Skips blanks and one optional '+', then reads decimal digits up to the first
// non-digit. False (out = 0) when no digit stands there. A number too large for
// 32 bits is still read: out = 0xFFFFFFFF and info->overflow is set, so callers
// refuse it instead of wrapping.
bool parse_unsigned(const char* text, uint32_t& out, NumberRead* info = nullptr);

// The same syntax, the value reduced modulo p exactly, whatever its length.
bool parse_residue(const char* text, uint32_t p, uint32_t& out);

// A bound on every exponent the polynomial parser can read from text: 1 if it
// holds an x or X, raised to every number that follows a '^'. Numbers beyond
// 32 bits do not count here; the parser refuses them.
uint32_t estimate_max_degree(const char* text);

}  // namespace kelbo

// Equivalent texts of one polynomial: each reads back, by the documented
// syntax, as the same coefficients, however the terms are ordered, signed,
// padded, spelled or repeated.
#pragma once
#include <cstdint>
#include <string>

#include "reference/naive.hpp"

namespace fuzzref {

// What polynomial_text varies; any combination may be asked for.
enum TextForm : uint8_t {
  kAscending = 1,        // lowest term first
  kNegatives = 2,        // some terms written as minus p - c
  kLongCoefficients = 4, // coefficients c + k p 10^pad of pad + 10 digits or more
  kLeadingZeros = 8,     // zeros in front of coefficients and exponents
  kReplacedTerms = 16,   // some terms preceded by another of the same exponent
  kSpellings = 32,       // blanks, X, "x^1", "1x", "x^0", ignored characters, CR
};

// The text of a (trimmed, degree >= 1) over GF(p) in `form`, with seed
// choosing where the variations fall. A bound above deg a adds a zero term of
// that exponent, so the text's degree bound is that bound; with
// kReplacedTerms the zero term follows a nonzero one of the same exponent,
// leaving a stale top for the program to trim.
std::string polynomial_text(const naive::Poly& a, uint64_t p, uint8_t form, uint32_t pad, uint32_t bound,
                            uint64_t seed);

}  // namespace fuzzref

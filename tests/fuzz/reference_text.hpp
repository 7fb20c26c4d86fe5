// A second, deliberately plain reading of the command language and the
// polynomial text syntax, written without looking at how the program does it.
// The fuzz harnesses run every input through both and compare: what each
// accepts, the coefficients it reads, and every message it prints.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "reference/naive.hpp"

namespace fuzzref {

// A decimal number as the program reads it: blanks, one optional '+', digits.
struct Number {
  bool ok = false;        // at least one digit
  bool overflow = false;  // the value needs more than 32 bits
  uint64_t value = 0;     // exact when !overflow
  std::string digits;     // the digits as typed
  std::size_t end = 0;    // index just past the last digit
};

// Reads a number from text[pos..limit).
Number read_number(const std::string& text, std::size_t pos, std::size_t limit);

// The exponent bound of a polynomial text: 1 if it holds an x, raised to every
// number (within 32 bits) that follows a '^'.
uint32_t degree_estimate(const std::string& text);

// Why "--fft" refuses degree bound D over GF(p) (transform size N =
// the smallest power of two above 2D, exact only while p^2 N stays within the
// transform prime); empty when it takes it.
std::string fft_refusal(uint32_t D, uint64_t p);

// The outcome of reading a polynomial text with a given degree bound.
struct ParsedText {
  bool ok = false;
  std::string error;     // the one message printed when !ok
  naive::Poly slots;     // max_degree + 1 coefficients, as stored
  uint32_t degree = 0;   // the recorded degree
};

ParsedText parse_text(const std::string& text, uint32_t p, uint32_t max_degree);

// The slots brought to their true degree (trailing zeros dropped).
naive::Poly trimmed(const naive::Poly& slots);

// What one command line should print. Result lines cannot be predicted
// character by character without factoring, so each is recorded as the
// polynomial it must be a factorization of.
struct Expected {
  enum Kind { kText, kFactorLine };
  Kind kind;
  std::string text;  // kText: exact standard output
  naive::Poly poly;  // kFactorLine: the trimmed polynomial
  uint32_t p = 0;    // kFactorLine: its field
};

// The interpreter's state as far as the expected output depends on it.
struct CommandState {
  bool field_selected = false;
  uint32_t prime = 0;
  int verbosity = 0;
  bool use_fft = false;
};

// Interprets one command line (bytes up to its first NUL): appends to out
// what must appear on standard output and to err what must appear on standard
// error (the stage progress of -v and -vv is not predicted here).
void run_line(const std::string& line, CommandState& state, std::vector<Expected>& out, std::string& err);

// The help text of the "help" command.
const std::string& help_text();

}  // namespace fuzzref

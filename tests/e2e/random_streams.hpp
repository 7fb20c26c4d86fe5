// Seeded random command streams for the tests that feed kelbo many lines at
// once: field switches, dense, sparse and repeated-factor polynomials, lines
// that print a message, help and blank lines. A seed gives the same stream
// on every platform: std::mt19937_64 is fully specified and no
// std::*_distribution (whose results the library chooses) is used.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "reference/naive.hpp"

namespace e2e {

struct StreamShape {
  unsigned lines = 200;
  unsigned max_degree = 300;  // most lines stay far below it
  // Every line "gf P ..." with its own field, so that any cut of the stream
  // into runs of whole lines gives each run what it needs.
  bool field_on_every_line = false;
};

// The stream's lines, without line ends.
std::vector<std::string> random_stream(uint64_t seed, const StreamShape& shape);

// The lines, each followed by '\n'.
std::string joined_lines(const std::vector<std::string>& lines);

// f as kelbo reads it: "3x^4+2x+1", terms from the top down, coefficient 1
// left out except in the constant; "0" for zero.
std::string poly_text(const naive::Poly& f);

}  // namespace e2e

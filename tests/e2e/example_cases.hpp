// The example cases of tests/cases as rows: "gf P" and the text on standard
// input, in the case's mode, with the case's expected streams. Loaded once.
#pragma once
#include <string>
#include <vector>

#include "kelbo_rows.hpp"

namespace e2e {

struct ExampleCases {
  std::vector<Row> rows;               // named mode_id; rows of one mode share their args
  std::vector<std::string> problems;   // files that did not load, incomplete cases
};

const ExampleCases& example_cases();

}  // namespace e2e

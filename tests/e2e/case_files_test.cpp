// Every example case of tests/cases: "gf P" and the text on standard input, in
// the case's mode; both streams byte for byte and exit status 0. One test per
// case, named mode_id.
#include <gtest/gtest.h>

#include "example_cases.hpp"

namespace e2e {
namespace {

TEST(CaseFiles, LoadedEveryCase) {
  for (const std::string& p : example_cases().problems) ADD_FAILURE() << p;
  EXPECT_GT(example_cases().rows.size(), 0u);
}

KELBO_ROW_SUITE(ExampleCase, example_cases().rows);

}  // namespace
}  // namespace e2e

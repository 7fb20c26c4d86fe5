// Replays every seed and every saved finding of both fuzz targets through the
// same harness code, so the normal build keeps them fixed without clang.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "harness.hpp"

namespace {

namespace fs = std::filesystem;
using Harness = std::string (*)(const uint8_t*, std::size_t);

std::vector<fs::path> inputs_in(const std::string& folder) {
  std::vector<fs::path> files;
  const fs::path dir = fs::path(KELBO_TEST_DATA) / "fuzz" / folder;
  // A folder that does not exist counts as empty; whether that is an error is left to replay.
  if (!fs::exists(dir)) return files;
  for (const auto& entry : fs::directory_iterator(dir))
    if (entry.is_regular_file() && entry.path().filename().string()[0] != '.') files.push_back(entry.path());
  // Directory iteration has no fixed order, so sorting makes runs comparable.
  std::sort(files.begin(), files.end());
  return files;
}

// A harness returns an empty string on agreement and otherwise a description of the mismatch,
// which the failed expectation prints with the file name.
void replay(const std::string& folder, Harness harness, bool must_exist) {
  const std::vector<fs::path> files = inputs_in(folder);
  if (must_exist) {
    // Without this an empty seed folder would pass with nothing run. A failed ASSERT returns from
    // replay at once, whereas the EXPECT below lets the remaining files run.
    ASSERT_FALSE(files.empty()) << "no inputs in tests/fuzz/" << folder;
  }
  for (const fs::path& file : files) {
    std::ifstream in(file, std::ios::binary);
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(harness(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), "")
        << folder << "/" << file.filename().string();
  }
}

TEST(FuzzReplay, CommandSeedsAgreeWithReference) { replay("corpus/commands", fuzzref::run_commands_input, true); }
// Findings may be absent, hence false here and in the other tests on regressions folders.
TEST(FuzzReplay, CommandFindingsStayFixed) { replay("regressions/commands", fuzzref::run_commands_input, false); }
TEST(FuzzReplay, ParserSeedsAgreeWithReference) { replay("corpus/parser", fuzzref::run_parser_input, true); }
TEST(FuzzReplay, ParserFindingsStayFixed) { replay("regressions/parser", fuzzref::run_parser_input, false); }
TEST(FuzzReplay, ArithmeticSeedsAgreeWithReference) { replay("corpus/arith", fuzzref::run_arith_input, true); }
TEST(FuzzReplay, ArithmeticFindingsStayFixed) { replay("regressions/arith", fuzzref::run_arith_input, false); }
TEST(FuzzReplay, KnownFactorSeedsAgreeWithReference) {
  replay("corpus/known_factors", fuzzref::run_known_factors_input, true);
}
TEST(FuzzReplay, KnownFactorFindingsStayFixed) {
  replay("regressions/known_factors", fuzzref::run_known_factors_input, false);
}

}  // namespace

// A stream whose every line carries its field ("gf P poly"), cut by GNU
// parallel into blocks of whole lines that several kelbo processes factor at
// once, must give on standard output, with -k, the bytes of one kelbo reading
// the whole stream. Skipped where GNU parallel is not on PATH.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>

#include "kelbo_rows.hpp"
#include "random_streams.hpp"

namespace e2e {
namespace {

using namespace std::chrono_literals;

// The path of GNU parallel on PATH, or empty. moreutils has a "parallel" of
// its own with other options; it does not count.
std::string gnu_parallel() {
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "";
  for (std::size_t at = 0; at <= dirs.size();) {
    const std::size_t end = std::min(dirs.find(':', at), dirs.size());
    const std::string candidate = (end > at ? dirs.substr(at, end - at) : ".") + "/parallel";
    at = end + 1;
    if (access(candidate.c_str(), X_OK) != 0) continue;
    const ProcessResult v = run_process(candidate, {"--version"}, "", 60s);
    if (v.exited && v.exit_status == 0 && v.out.rfind("GNU parallel", 0) == 0) return candidate;
  }
  return {};
}

struct Split {
  std::string name;
  std::vector<std::string> args;  // kelbo's options
  std::string block;              // parallel's --block
  std::size_t block_bytes;        // the same, as a number
  std::string jobs;               // parallel's -j
  uint64_t seed;
};

void PrintTo(const Split& s, std::ostream* os) { *os << s.name; }

const std::vector<Split> kSplits = {
    {"blocks_of_1k_on_4_slots", {}, "1k", 1024, "4", 1},
    {"blocks_of_3k_on_2_slots", {}, "3k", 3 * 1024, "2", 2},
    {"blocks_of_2k_on_3_slots_fft", {"--fft"}, "2k", 2 * 1024, "3", 3},
    {"blocks_of_2k_on_4_slots_vv", {"-vv"}, "2k", 2 * 1024, "4", 4},
};

class GnuParallel : public testing::TestWithParam<Split> {};

TEST_P(GnuParallel, SplitStreamGivesTheSameStandardOutput) {
  static const std::string parallel = gnu_parallel();
  if (parallel.empty()) GTEST_SKIP() << "GNU parallel is not on PATH";
  const Split& s = GetParam();
  const std::string input =
      joined_lines(random_stream(s.seed, {.lines = 400, .max_degree = 60, .field_on_every_line = true}));
  ASSERT_GE(input.size(), 6 * s.block_bytes) << "the stream must fill several blocks";

  const ProcessResult whole = run_kelbo(s.args, input, 600s);
  ASSERT_FALSE(whole.timed_out) << whole.describe_end();
  ASSERT_TRUE(whole.exited && whole.exit_status == 0) << whole.describe_end();
  ASSERT_GE(whole.out.size(), input.size() / 4) << "most lines must print a result";

  // -q passes each word of the command to the shell as it is.
  std::vector<std::string> args = {"--will-cite", "--pipe", "-k", "--block", s.block, "-j", s.jobs, "-q"};
  const std::vector<std::string> kelbo = kelbo_command(s.args);
  args.insert(args.end(), kelbo.begin(), kelbo.end());
  const ProcessResult split = run_process(parallel, args, input, 600s);
  ASSERT_FALSE(split.timed_out) << split.describe_end();
  EXPECT_TRUE(split.exited && split.exit_status == 0) << split.describe_end() << "\n" << shown(split.err, 2000);
  EXPECT_TRUE(same_bytes("standard output of the split stream", whole.out, split.out));
}

INSTANTIATE_TEST_SUITE_P(Splits, GnuParallel, testing::ValuesIn(kSplits),
                         [](const testing::TestParamInfo<Split>& info) { return info.param.name; });

}  // namespace
}  // namespace e2e

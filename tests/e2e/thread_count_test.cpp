// How many threads factor changes nothing users see: each stream, run with
// KELBO_THREADS=2, 3 and 8, must give standard output, standard error and the
// exit status of the run with KELBO_THREADS=1, byte for byte. The streams are
// the example cases (those of one mode in one stream, where the run with one
// thread must also give the cases' own expected text, and all of them under
// each option set) and seeded random streams.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <utility>

#include "example_cases.hpp"
#include "kelbo_rows.hpp"
#include "random_streams.hpp"

namespace e2e {
namespace {

using namespace std::chrono_literals;

struct ThreadStream {
  std::string name;
  std::vector<std::string> args;
  std::string input;
  bool expected_known = false;  // out and err hold what the run must print
  std::string out = {};
  std::string err = {};
};

void PrintTo(const ThreadStream& s, std::ostream* os) { *os << s.name; }

const std::vector<std::vector<std::string>> kOptionSets = {{}, {"-v"}, {"-vv"}, {"--fft"}};

std::string option_name(const std::vector<std::string>& args) {
  std::string s;
  for (const std::string& a : args) {
    if (!s.empty()) s += '_';
    s += a.substr(a.find_first_not_of('-'));
  }
  return s.empty() ? "plain" : s;
}

std::vector<ThreadStream> thread_streams() {
  std::vector<ThreadStream> all;
  // One stream per mode; the cases' lines set their own field, so the
  // expected text of the stream is that of its cases, one after the other.
  std::map<std::vector<std::string>, ThreadStream> by_mode;
  std::string every_case;
  for (const Row& row : example_cases().rows) {
    ThreadStream& s = by_mode[row.args];
    s.name = "cases_of_mode_" + option_name(row.args);
    s.args = row.args;
    s.input += row.input;
    s.expected_known = true;
    s.out += row.out;
    s.err += row.err;
    every_case += row.input;
  }
  for (auto& [args, s] : by_mode) all.push_back(std::move(s));
  for (const auto& args : kOptionSets) all.push_back({"all_cases_" + option_name(args), args, every_case});
  for (const uint64_t seed : {1, 2, 3}) {
    const std::string input = joined_lines(random_stream(seed, {.lines = 500, .max_degree = 400}));
    for (const auto& args : kOptionSets)
      all.push_back({"random_" + std::to_string(seed) + "_" + option_name(args), args, input});
  }
  // Dense lines past the degrees from which one polynomial takes helpers
  // beside the worker that has it, under every option set.
  {
    std::mt19937_64 rng(11);
    std::string large;
    for (const auto& [p, degree] : std::vector<std::pair<uint32_t, uint32_t>>{
             {65521, 1100}, {2147483647, 1600}, {101, 2100}, {3, 1200}, {2, 2500}}) {
      large += "gf " + std::to_string(p) + "\n" + poly_text(naive::random_poly(rng, degree, p, true)) + "\n";
    }
    for (const auto& args : kOptionSets) all.push_back({"large_lines_" + option_name(args), args, large});
  }
  // Small lines go to the workers hundreds at a time: this stream takes
  // several batches whatever their size.
  const std::string small = joined_lines(random_stream(4, {.lines = 4000, .max_degree = 20}));
  for (const auto& args : kOptionSets) all.push_back({"small_lines_" + option_name(args), args, small});
  return all;
}

class ThreadCount : public testing::TestWithParam<ThreadStream> {};

TEST_P(ThreadCount, SameBytesAsWithOneThread) {
  const ThreadStream& s = GetParam();
  const ProcessResult one = run_kelbo(s.args, s.input, 600s, {{"KELBO_THREADS", "1"}});
  ASSERT_FALSE(one.timed_out) << "KELBO_THREADS=1: " << one.describe_end();
  EXPECT_TRUE(one.exited && one.exit_status == 0) << "KELBO_THREADS=1: " << one.describe_end();
  if (s.expected_known) {
    EXPECT_TRUE(same_bytes("standard output with KELBO_THREADS=1", s.out, one.out));
    EXPECT_TRUE(same_bytes("standard error with KELBO_THREADS=1", s.err, one.err));
  }
  for (const char* threads : {"2", "3", "8"}) {
    SCOPED_TRACE(std::string("KELBO_THREADS=") + threads);
    const ProcessResult r = run_kelbo(s.args, s.input, 600s, {{"KELBO_THREADS", threads}});
    ASSERT_FALSE(r.timed_out) << r.describe_end();
    EXPECT_EQ(r.describe_end(), one.describe_end());
    EXPECT_TRUE(same_bytes("standard output", one.out, r.out));
    EXPECT_TRUE(same_bytes("standard error", one.err, r.err));
  }
}

INSTANTIATE_TEST_SUITE_P(Streams, ThreadCount, testing::ValuesIn(thread_streams()),
                         [](const testing::TestParamInfo<ThreadStream>& info) { return info.param.name; });

}  // namespace
}  // namespace e2e

// A result that cannot be written is a failure: standard output on a full
// device gets one line on standard error, no more input is read and the exit
// status is 1, at every thread count; a closed pipe still ends the program
// quietly by SIGPIPE.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kelbo_rows.hpp"
#include "process_runner.hpp"

namespace e2e {
namespace {

const std::string kWriteError = "kelbo: write error: No space left on device\n";

// kelbo with args by bash, its standard output sent where `redirect` says;
// bash ends with kelbo's status. SIGPIPE is as a shell leaves it (this
// process ignores it), or ignored when `ignore_sigpipe`.
ProcessResult run_redirected(const std::string& redirect, const std::vector<std::string>& args,
                             const std::string& input, const EnvChanges& env = {}, bool ignore_sigpipe = false) {
  std::vector<std::string> sh = {ignore_sigpipe ? "--ignore-signal=PIPE" : "--default-signal=PIPE", "/bin/bash", "-c",
                                 "\"$@\" " + redirect + "; exit ${PIPESTATUS[0]}", "bash"};
  for (const std::string& word : kelbo_command(args)) sh.push_back(word);
  return run_process("/usr/bin/env", sh, input, std::chrono::seconds(60), env);
}

void expect_write_error(const ProcessResult& r) {
  ASSERT_TRUE(r.exited) << r.describe_end();
  EXPECT_EQ(r.exit_status, 1);
  EXPECT_TRUE(same_bytes("stderr", kWriteError, r.err));
  EXPECT_EQ(r.out, "");
}

TEST(OutputErrors, FullDeviceFailsTheRun) {
  expect_write_error(run_redirected(">/dev/full", {"GF5", "x^2+1"}, ""));
  expect_write_error(run_redirected(">/dev/full", {"--help"}, ""));
  // A message on standard error and nothing lost: status 0 as ever.
  const ProcessResult quiet = run_redirected(">/dev/full", {"GF4", "x+1"}, "");
  EXPECT_EQ(quiet.exit_status, 0);
  EXPECT_EQ(quiet.err, "Unsupported nonprimal finite field size 4!\n"
                       "Please specify a finite field before factoring a polynomial!\n");
}

// 200,000 lines of results: the reading stops at the first failure, long
// before the end of the input.
TEST(OutputErrors, FullDeviceStopsALongStream) {
  std::string input = "gf 5\n";
  for (int i = 0; i < 200000; ++i) input += "x^2+" + std::to_string(i % 5) + "\n";
  for (const char* threads : {"1", "3", "8"}) {
    SCOPED_TRACE(std::string("KELBO_THREADS=") + threads);
    const ProcessResult r = run_redirected(">/dev/full", {}, input, {{"KELBO_THREADS", threads}});
    expect_write_error(r);
    EXPECT_LT(r.input_taken, input.size() / 2);
  }
}

TEST(OutputErrors, ClosedPipeEndsBySigpipe) {
  std::string input = "gf 5\n";
  for (int i = 0; i < 50000; ++i) input += "x^2+1\n";
  for (const char* threads : {"1", "4"}) {
    SCOPED_TRACE(std::string("KELBO_THREADS=") + threads);
    const ProcessResult r = run_redirected("| head -c 12 >/dev/null", {}, input, {{"KELBO_THREADS", threads}});
    ASSERT_TRUE(r.exited);
    EXPECT_EQ(r.exit_status, 128 + 13);
    EXPECT_EQ(r.err, "");
  }
  // With SIGPIPE ignored the write fails as any other does.
  const ProcessResult r = run_redirected("| head -c 12 >/dev/null", {}, input, {}, true);
  EXPECT_EQ(r.exit_status, 1);
  EXPECT_EQ(r.err, "kelbo: write error: Broken pipe\n");
}

}  // namespace
}  // namespace e2e

// The limits batch systems and containers set: a degree that would not fit
// in the process's address space or in its control group's memory is refused
// with the program's message and the later lines are answered; threads that
// the address space has no room for are not needed.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "kelbo_rows.hpp"
#include "process_runner.hpp"

namespace e2e {
namespace {

// An address-space limit is for kelbo alone: a sanitizer's shadow memory or
// an emulator needs far more address space than the limits here leave.
bool address_limits_apply() {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  return false;
#else
  return std::string(KELBO_EMULATOR).empty();
#endif
}

const char* const kNoRoom = "a sanitizer build or an emulator: no room under the limit";

// kelbo with args, started by a shell that first runs `setup` (a ulimit, a
// move into a cgroup); the shell's own words reach kelbo as "$@".
ProcessResult run_after(const std::string& setup, const std::vector<std::string>& args, const std::string& input,
                        const EnvChanges& env = {}) {
  std::vector<std::string> sh = {"-c", setup + " && exec \"$@\"", "sh"};
  for (const std::string& word : kelbo_command(args)) sh.push_back(word);
  return run_process("/bin/sh", sh, input, std::chrono::seconds(60), env);
}

void expect_result(const ProcessResult& r, const std::string& out, const std::string& err) {
  ASSERT_TRUE(r.exited) << r.describe_end() << "\n" << r.err;
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_TRUE(same_bytes("stdout", out, r.out));
  EXPECT_TRUE(same_bytes("stderr", err, r.err));
}

// Degree 100000 over GF(65521) needs about 660 MB by the estimate, a
// minute or more of factoring if it were admitted; x^2+1 over GF(5) a
// few kilobytes.
const std::string kInput = "gf 65521\nx^100000+x+1\ngf 5 x^2+1\n";
const std::string kRefusal = "Degree 100000 needs more memory than this machine has!\n";
const std::string kAnswer = "(x+2) (x+3)\n";

TEST(Limits, AddressSpaceLimitRefusesWhatWouldNotFit) {
  if (!address_limits_apply()) GTEST_SKIP() << kNoRoom;
  for (const char* threads : {"1", "2", "15"}) {
    SCOPED_TRACE(std::string("KELBO_THREADS=") + threads);
    expect_result(run_after("ulimit -v 400000", {}, kInput, {{"KELBO_THREADS", threads}}), kAnswer, kRefusal);
  }
  // The report's own input: degree 10^6.
  expect_result(run_after("ulimit -v 400000", {}, "gf 65521\nx^1000000+x+1\ngf 5 x^2+1\n"), kAnswer,
                "Degree 1000000 needs more memory than this machine has!\n");
  // From the command line.
  expect_result(run_after("ulimit -v 400000", {"GF65521", "x^1000000+x+1", "GF5", "x^2+1"}, ""), kAnswer,
                "Degree 1000000 needs more memory than this machine has!\n");
}

// GF(2) packs 64 coefficients a word: degree 20000 peaks near 1 MB, where
// the general engine's figure, 88 MB, was refused under an 80 MB limit. The
// answer is that of a run without the limit.
TEST(Limits, Gf2TakesWhatItsPackedEngineNeeds) {
  if (!address_limits_apply()) GTEST_SKIP() << kNoRoom;
  const std::string input = "gf 2\nx^20000+x^3+1\ngf 5 x^2+1\n";
  const ProcessResult free_run = run_kelbo({}, input, std::chrono::seconds(60), {{"KELBO_THREADS", "1"}});
  ASSERT_EQ(free_run.exit_status, 0);
  ASSERT_EQ(free_run.err, "");
  ASSERT_TRUE(free_run.out.ends_with("\n" + kAnswer));
  expect_result(run_after("ulimit -v 80000", {}, input), free_run.out, "");
}

// Far more threads than the address space has room for: those started do the
// work, with the same bytes.
TEST(Limits, ThreadsBeyondTheAddressSpace) {
  if (!address_limits_apply()) GTEST_SKIP() << kNoRoom;
  const EnvChanges many = {{"KELBO_THREADS", "1024"}};
  expect_result(run_after("ulimit -v 1000000", {"GF5", "x^2+1"}, "", many), kAnswer, "");
  // x^2 - c^2 = (x + c) (x + 7 - c) over GF(7), for c = 1, 2, 3, many times.
  std::string input = "gf 7\n", out;
  for (int i = 0; i < 300; ++i) {
    const int c = 1 + i % 3;
    input += "x^2-" + std::to_string(c * c) + "\n";
    out += "(x+" + std::to_string(c) + ") (x+" + std::to_string(7 - c) + ")\n";
  }
  expect_result(run_after("ulimit -v 1000000", {}, input, many), out, "");
}

// A cgroup with a memory limit of 256 MB, by systemd-run where systemd
// runs, or else a child of this process's cgroup v2 where the memory
// controller is delegated to it; neither, and the test is skipped.
TEST(Limits, CgroupMemoryLimitRefusesWhatWouldNotFit) {
  if (access("/usr/bin/systemd-run", X_OK) == 0 &&
      std::system("systemd-run --quiet --scope -p MemoryMax=256M true 2>/dev/null") == 0) {
    std::vector<std::string> args = {"--quiet", "--scope", "-p", "MemoryMax=256M"};
    for (const std::string& word : kelbo_command({})) args.push_back(word);
    expect_result(run_process("/usr/bin/systemd-run", args, kInput), kAnswer, kRefusal);
    return;
  }
  std::ifstream self("/proc/self/cgroup");
  std::string line, path;
  while (std::getline(self, line))
    if (line.rfind("0::", 0) == 0) path = line.substr(3);
  const std::string here = "/sys/fs/cgroup" + path;
  std::ifstream delegated(here + "/cgroup.subtree_control");
  std::string controllers;
  std::getline(delegated, controllers);
  if (path.empty() || (" " + controllers + " ").find(" memory ") == std::string::npos ||
      access(here.c_str(), W_OK) != 0)
    GTEST_SKIP() << "no systemd to run a scope and no cgroup v2 with the memory controller delegated here";
  const std::string dir = here + "/kelbo-limits-" + std::to_string(getpid());
  ASSERT_EQ(mkdir(dir.c_str(), 0755), 0) << dir;
  {
    std::ofstream max(dir + "/memory.max");
    max << (256 << 20) << "\n";
  }
  const ProcessResult r = run_after("echo $$ > " + dir + "/cgroup.procs", {}, kInput);
  rmdir(dir.c_str());
  expect_result(r, kAnswer, kRefusal);
}

}  // namespace
}  // namespace e2e

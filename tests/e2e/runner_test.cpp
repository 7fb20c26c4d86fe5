// The process runner and the case reader that the other tests stand on.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <random>

#include "jsonl.hpp"
#include "kelbo_rows.hpp"
#include "process_runner.hpp"

namespace e2e {
namespace {

// The fixed seed gives the same bytes on each run, NULs among them.
std::string random_bytes(std::size_t n, uint32_t seed) {
  std::mt19937 bits(seed);
  std::string s;
  s.reserve(n);
  while (s.size() < n) s += static_cast<char>(bits() & 0xFF);
  return s;
}

// cat ends only once the runner has closed the input, so "tail" also shows that this happens. The
// outputs are compared inside EXPECT_TRUE so that a failure does not print 100 MB.
TEST(ProcessRunner, PassesOneHundredMegabytesWithNulsBothWays) {
  const std::string data = random_bytes(100'000'000, 7);
  const ProcessResult r = run_process("/bin/sh", {"-c", "cat; printf tail >&2"}, data);
  ASSERT_FALSE(r.timed_out);
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_TRUE(r.out == data) << "standard output has " << r.out.size() << " bytes";
  EXPECT_EQ(r.err, "tail");
  EXPECT_EQ(r.input_taken, data.size());
}

TEST(ProcessRunner, LargeErrorOutputBeforeReadingInputDoesNotDeadlock) {
  // The child fills standard error far beyond a pipe's buffer before it reads.
  const std::string data(10'000'000, 'i');
  // A runner that wrote all its input first would hang here: its write waits for cat, which starts
  // only after 20 MB of standard error have been read.
  const ProcessResult r =
      run_process("/bin/sh", {"-c", "head -c 20000000 /dev/zero | tr '\\0' e >&2; cat"}, data);
  ASSERT_FALSE(r.timed_out);
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_EQ(r.err.size(), 20'000'000u);
  EXPECT_TRUE(r.out == data);
}

// The input is far larger than a pipe holds, so the run can finish only by giving up on the rest.
// How much the pipe took depends on timing and is not checked.
TEST(ProcessRunner, ChildThatReadsNoInputEnds) {
  const ProcessResult r = run_process("/bin/sh", {"-c", "exit 3"}, std::string(50'000'000, 'x'));
  ASSERT_FALSE(r.timed_out);
  EXPECT_TRUE(r.exited);
  EXPECT_EQ(r.exit_status, 3);
}

TEST(ProcessRunner, KillsAChildAfterTheTimeLimit) {
  const auto start = std::chrono::steady_clock::now();
  // The bound of 10 s lies well below the 30 s sleep, so passing shows a kill, with slack for a
  // slow machine.
  const ProcessResult r = run_process("/bin/sleep", {"30"}, "", std::chrono::milliseconds(300));
  EXPECT_TRUE(r.timed_out);
  EXPECT_FALSE(r.exited);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
}

TEST(ProcessRunner, ReportsASignal) {
  // $$ is the shell's own process id, so the direct child dies by the signal.
  const ProcessResult r = run_process("/bin/sh", {"-c", "kill -9 $$"}, "");
  EXPECT_FALSE(r.exited);
  EXPECT_EQ(r.signal, 9);
}

TEST(ProcessRunner, PassesArgumentsAsTheyAre) {
  // After -c and the script, "sh" becomes $0, and "$@" starts at the empty string. printf repeats
  // its format for each argument.
  const ProcessResult r = run_process("/bin/sh", {"-c", "printf '[%s]' \"$@\"", "sh", "", " a b ", "-v"}, "");
  EXPECT_EQ(r.out, "[][ a b ][-v]");
}

TEST(ProcessRunner, SetsAndRemovesEnvironmentVariables) {
  // ${NAME-unset} without a colon gives "unset" only for a missing variable; an empty one would
  // print as empty.
  const std::string show = "printf '[%s][%s][%s]' \"${KELBO_THREADS-unset}\" \"${E2E_SET_TWICE-unset}\" \"${HOME-unset}\"";
  const ProcessResult r = run_process("/bin/sh", {"-c", show}, "", std::chrono::seconds(60),
                                      {{"KELBO_THREADS", "4"}, {"E2E_SET_TWICE", "a"}, {"E2E_SET_TWICE", "b"}, {"HOME", {}}});
  EXPECT_EQ(r.out, "[4][b][unset]");
  // HOME is left alone this time and must come through as this process has it. E2E_SET_TWICE must
  // not be set where the tests run.
  const ProcessResult inherited = run_process("/bin/sh", {"-c", show}, "", std::chrono::seconds(60), {{"KELBO_THREADS", {}}});
  EXPECT_EQ(inherited.out, "[unset][unset][" + std::string(std::getenv("HOME") ? std::getenv("HOME") : "unset") + "]");
}

// kelbo with a factored argument does not read its input: 100 MB of lines
// that would each print a result are left unread.
TEST(ProcessRunner, KelboLeavesUnreadInputAlone) {
  // The line is six bytes with its newline, so this makes 16,666,666 copies.
  const ProcessResult r = run_kelbo({"GF5", "x"}, repeated("x^2+1\n", 100'000'000 / 6));
  ASSERT_FALSE(r.timed_out);
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_EQ(r.out, "(x)\n");
  EXPECT_EQ(r.err, "");
}

// The raw string hands the escapes to the parser undecoded. The surrogate pair must join into one
// four-byte character: 1 + 2 + 3 + 4 + 1 + 1 gives the 12 bytes, with the length spelled out
// because of the NUL.
TEST(JsonLines, ReadsStringsNumbersAndEscapes) {
  JsonObject o;
  std::string error;
  ASSERT_TRUE(parse_json_object(
      R"( {"id": "a/b", "p": 2147483647, "text": "x\t+ \"1\"\\\n", "u": "\u0041\u00e9\u20ac\ud83d\ude00\u0000z"} )",
      o, error))
      << error;
  EXPECT_EQ(o.at("id"), "a/b");
  EXPECT_EQ(o.at("p"), "2147483647");
  EXPECT_EQ(o.at("text"), "x\t+ \"1\"\\\n");
  EXPECT_EQ(o.at("u"), std::string("A\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\0z", 12));
}

// In order: no closing brace, no colon, an unknown escape, a bad literal, text after the object, a
// lone surrogate and a repeated key.
TEST(JsonLines, RefusesBrokenLines) {
  JsonObject o;
  std::string error;
  for (const char* line : {R"({"a": "b")", R"({"a" "b"})", R"({"a": "\q"})", R"({"a": tru})", R"({"a": "b"} x)",
                           R"({"a": "\ud800"})", R"({"a": 1, "a": 2})"}) {
    EXPECT_FALSE(parse_json_object(line, o, error)) << line;
    EXPECT_FALSE(error.empty()) << line;
  }
}

// GoogleTest allows only letters, digits and underscores in parameterized test names, hence the
// replaced characters.
TEST(RowHelpers, SanitisedNamesAndShownBytes) {
  EXPECT_EQ(sanitized("fftedge/N4/max-top/p22433"), "fftedge_N4_max_top_p22433");
  EXPECT_EQ(sanitized("fftedge/p2/x^300"), "fftedge_p2_x_300");
  EXPECT_EQ(shown(std::string("a\0\n\x01", 4)), "a\\0\\n\\x01");
  EXPECT_FALSE(same_bytes("x", "abc", "abd"));
}

}  // namespace
}  // namespace e2e

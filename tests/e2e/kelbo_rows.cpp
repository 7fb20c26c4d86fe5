/*
 * Builds the texts that the row tables expect, runs a row and explains mismatches. A row goes
 * through expect_run, which starts the program with the row's arguments and input and hands each
 * captured stream to same_bytes; that finds the first difference and prints both sides through
 * shown, so control bytes stay readable in the log. The builders of expected text share no state
 * and depend only on their arguments.
 */
#include "kelbo_rows.hpp"

#include <cstdio>

namespace e2e {

std::string unknown_option(const std::string& arg) {
  return "Unknown option " + arg + ".\nTry 'kelbo --help' for more information.\n";
}

// Reserving first avoids regrowing the string while it is built, which counts for inputs of tens
// of megabytes.
std::string repeated(const std::string& piece, std::size_t times) {
  std::string s;
  s.reserve(piece.size() * times);
  for (std::size_t i = 0; i < times; ++i) s += piece;
  return s;
}

std::string linear_factors(const std::vector<unsigned>& constants) {
  std::string s;
  for (unsigned c : constants) {
    if (!s.empty()) s += ' ';
    s += "(x+" + std::to_string(c) + ")";
  }
  return s;
}

std::vector<unsigned> from_1_to(unsigned n) {
  std::vector<unsigned> v;
  for (unsigned c = 1; c <= n; ++c) v.push_back(c);
  return v;
}

// Counts up from 0 in whole numbers, so no rounding is involved: 4 gives 2, 5 gives 3, and 0 gives
// 0.
unsigned ceil_sqrt(unsigned n) {
  unsigned m = 0;
  while (m * m < n) ++m;
  return m;
}

std::string counters(unsigned from, unsigned to, unsigned of) {
  std::string s;
  for (unsigned i = from; i <= to; ++i) {
    s += '[';
    s += std::to_string(i);
    s += '/';
    s += std::to_string(of);
    s += "] ";
  }
  return s;
}

// Baby steps print items 1 and 2 at once and then one item per further step.
std::string distinct_degree_lines(unsigned n, bool with_counters) {
  // The halving rounds down: n = 9 gives ceil_sqrt(4) = 2, and n = 2 or 3 gives 1.
  const unsigned t = ceil_sqrt(n / 2);
  std::string s = "DD(" + std::to_string(n) + ") entering.\n";
  s += "DD [1/5] computing h...\n";
  // The first two items are written even when t is 1, giving "[1/1] [2/1] "; the second call then
  // runs from 3 to 1 and adds nothing.
  if (with_counters) s += counters(1, 2, t) + counters(3, t, t) + "\n";
  s += "DD [2/5] computing H...\n";
  if (with_counters) s += counters(1, t, t) + "\n";
  s += "DD [3/5] computing I...\nDD [4/5] computing F...\nDD [5/5] computing results...\n";
  return s;
}

// The limit counts bytes of the input, not of the longer escaped text. With limit 200, 1000 bytes
// become the first 100, "...<800 bytes>..." and the last 100.
std::string shown(const std::string& bytes, std::size_t limit) {
  std::string s;
  // Taking the byte as unsigned keeps values from 128 up positive, so they print as two hex digits
  // and fit buf.
  const auto show = [&s](unsigned char c) {
    switch (c) {
      case '\n': s += "\\n"; break;
      case '\t': s += "\\t"; break;
      case '\r': s += "\\r"; break;
      case '\0': s += "\\0"; break;
      case '\\': s += "\\\\"; break;
      default:
        if (c < 32 || c >= 127) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\x%02x", c);
          s += buf;
        } else {
          s += static_cast<char>(c);
        }
    }
  };
  if (bytes.size() <= limit) {
    for (unsigned char c : bytes) show(c);
    return s;
  }
  for (std::size_t i = 0; i < limit / 2; ++i) show(static_cast<unsigned char>(bytes[i]));
  s += "...<" + std::to_string(bytes.size() - limit) + " bytes>...";
  for (std::size_t i = bytes.size() - limit / 2; i < bytes.size(); ++i) show(static_cast<unsigned char>(bytes[i]));
  return s;
}

testing::AssertionResult same_bytes(const std::string& what, const std::string& expected,
                                    const std::string& actual) {
  if (expected == actual) return testing::AssertionSuccess();
  // When one text is a prefix of the other, this stops at the end of the shorter one.
  std::size_t at = 0;
  while (at < expected.size() && at < actual.size() && expected[at] == actual[at]) ++at;
  const std::size_t from = at > 60 ? at - 60 : 0;
  // At most 60 bytes before the difference and 60 from it on, which is below the default limit of
  // shown, so nothing is left out of the window.
  const auto window = [&](const std::string& s) {
    return from >= s.size() ? std::string() : s.substr(from, at - from + 60);
  };
  auto r = testing::AssertionFailure();
  r << what << " differs: expected " << expected.size() << " bytes, got " << actual.size()
    << "; first difference at byte " << at << "\n  expected [" << from << "..]: \"" << shown(window(expected))
    << "\"\n  actual   [" << from << "..]: \"" << shown(window(actual)) << "\"";
  if (expected.size() <= 2000 && actual.size() <= 2000)
    r << "\n  whole expected: \"" << shown(expected, 2000) << "\"\n  whole actual:   \"" << shown(actual, 2000) << "\"";
  return r;
}

// Underscores at the end are dropped but one at the start stays: "-a b+" becomes "_a_b". Different
// ids can give the same name, as "a+b" and "a-b" do, so a caller that needs unique names must see
// to that itself.
std::string sanitized(const std::string& id) {
  std::string s;
  for (unsigned char c : id) {
    const bool word = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (word) s += static_cast<char>(c);
    else if (s.empty() || s.back() != '_') s += '_';
  }
  while (!s.empty() && s.back() == '_') s.pop_back();
  return s.empty() ? "_" : s;
}

std::string row_name(const testing::TestParamInfo<Row>& info) { return info.param.name; }

void PrintTo(const Row& row, std::ostream* os) { *os << row.name; }

void expect_run(const Row& row) {
  std::string args;
  for (const std::string& a : row.args) args += " '" + shown(a, 60) + "'";
  SCOPED_TRACE("kelbo" + args + " < \"" + shown(row.input, 120) + "\"");
  const ProcessResult r = run_kelbo(row.args, row.input);
  // After a timeout the function returns here, as the status and streams of a stopped run would
  // only add noise. The later checks are EXPECTs, so one run can report a wrong status and both
  // streams.
  ASSERT_FALSE(r.timed_out) << r.describe_end();
  EXPECT_TRUE(r.exited && r.exit_status == row.status)
      << "expected exit status " << row.status << ", the run ended with " << r.describe_end();
  EXPECT_TRUE(same_bytes("standard output", row.out, r.out));
  EXPECT_TRUE(same_bytes("standard error", row.err, r.err));
}

}  // namespace e2e

// Table rows for runs of kelbo: arguments, standard input, and the exact
// standard output, standard error and exit status expected of the run.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "process_runner.hpp"

namespace e2e {

struct Row {
  std::string name = {};  // the test's name: letters, digits and '_'
  std::vector<std::string> args = {};
  std::string input = {};
  std::string out = {};
  std::string err = {};
  int status = 0;
};

// Runs the row and checks that the run ended in time with the row's status
// and that both streams equal the row's texts byte for byte.
void expect_run(const Row& row);

// Success when the two byte strings are equal; otherwise says where they first
// differ, with both sides around that place shown with escapes.
testing::AssertionResult same_bytes(const std::string& what, const std::string& expected,
                                    const std::string& actual);

// Bytes as C-like text: \n, \t, \r, \0 and \xNN for the other control bytes;
// beyond limit bytes the middle is left out.
std::string shown(const std::string& bytes, std::size_t limit = 200);

// A test name made of the id: every byte that is no letter or digit becomes
// '_', runs of '_' shrink to one.
std::string sanitized(const std::string& id);

std::string row_name(const testing::TestParamInfo<Row>& info);

// Shows a row by its name where a test prints its parameter.
void PrintTo(const Row& row, std::ostream* os);

std::string repeated(const std::string& piece, std::size_t times);

// "(x+c1) (x+c2) ..." for the given constant terms, in the given order.
std::string linear_factors(const std::vector<unsigned>& constants);

// 1, 2, ... n.
std::vector<unsigned> from_1_to(unsigned n);

// The smallest m with m*m >= n.
unsigned ceil_sqrt(unsigned n);

// "[from/of] [from+1/of] ... [to/of] " (empty when from > to).
std::string counters(unsigned from, unsigned to, unsigned of);

// The stage lines of the distinct-degree stage on a square-free part of
// degree n >= 2, with t = ceil_sqrt(n/2): with_counters adds the two progress
// lines of "-vv" (baby steps and giant steps, t items each).
std::string distinct_degree_lines(unsigned n, bool with_counters);

// The stage lines of a linear polynomial.
inline const std::string kLinearStages = "SF(1) entering.\nDD(1) entering.\nED(1 of deg 1) entering.\n";

// The texts the program prints on standard output. Inline, so that they are
// made before the tables of every test file that uses them.
inline const std::string kUsage =
    "Usage: kelbo [OPTIONS] [GFp] [POLYNOMIALS]\n"
    "Print the ireducibile factors of each polynom over finite field GF(p).\n"
    "If no input is specified on the command line, it is read from standart input.\n"
    "\n"
    "Options: -v      be verbose\n"
    "         -vv     be more verbose in DD and ED phase\n"
    "         --fft   use multiplication based on FFT. Quicker but needs smaller GF.\n"
    "         --help  prints this help\n"
    "\n"
    "Example: kelbo GF3 x-3 GF5 x^2+2x+1\n";

inline const std::string kHelp =
    "Commands:\n"
    "  gf [number]: use finite field with [number] elements\n"
    "  [polynomial]: factor the given polynomial\n"
    "The polynomials can be written like this: 3x^4 + 2 x ^ 5 + 3 - 1 x\n";

// The message for an unrecognised option (on standard output too).
std::string unknown_option(const std::string& arg);

}  // namespace e2e

// One parametrised test per row of table (a std::vector<e2e::Row>), named
// Runs/Suite.Run/<row name>.
#define KELBO_ROW_SUITE(Suite, table)                                     \
  class Suite : public ::testing::TestWithParam<::e2e::Row> {};           \
  TEST_P(Suite, Run) { ::e2e::expect_run(GetParam()); }                    \
  INSTANTIATE_TEST_SUITE_P(Runs, Suite, ::testing::ValuesIn(table), ::e2e::row_name)

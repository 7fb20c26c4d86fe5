// kelbo driven as a coprocess: one line written, then its whole answer awaited
// on both streams while kelbo waits for the next line, before the next line
// is written. An answer kept back until more input comes (or until the end of
// input) fails the session. Every session runs with KELBO_THREADS unset, 1
// and 4: how many threads factor must not hold an answer back.
#include <gtest/gtest.h>

#include <optional>
#include <tuple>

#include "coprocess.hpp"
#include "kelbo_rows.hpp"
#include "random_streams.hpp"
#include "reference/naive.hpp"

namespace e2e {
namespace {

using namespace std::chrono_literals;

// Generous for a sanitizer build or an emulator; a kelbo that answers at once
// takes milliseconds.
constexpr std::chrono::milliseconds kAnswerWait = 20s;

struct Step {
  std::string line;       // written with '\n' after it
  std::string out = {};   // what must then arrive on standard output
  std::string err = {};   // and on standard error
};

struct Session {
  std::string name;
  std::vector<std::string> args;
  std::vector<Step> steps;
};

// (x - 1)(x - 2)...(x - n) over GF(p) as dense text, and its factor line: the
// constants p - n .. p - 1, ascending.
naive::Poly falling_product(unsigned n, uint64_t p) {
  naive::Poly f{1};
  for (uint64_t i = 1; i <= n; ++i) f = naive::mul(f, {p - i, 1}, p);
  return f;
}

std::string falling_product_factors(unsigned n, unsigned p) {
  std::vector<unsigned> c;
  for (unsigned i = n; i >= 1; --i) c.push_back(p - i);
  return linear_factors(c) + "\n";
}

const std::string kDegree200 = poly_text(falling_product(200, 65521));
const std::string kDegree200Factors = falling_product_factors(200, 65521);

const std::vector<Session> kSessions = {
    {"result_lines", {},
     {{"gf 5"}, {"x^2+1", "(x+2) (x+3)\n"}, {"3x^2+3", "3 (x+2) (x+3)\n"}, {"x^4+4", "(x+1) (x+2) (x+3) (x+4)\n"},
      {"gf 2 x^8-x", "(x) (x+1) (x^3+x+1) (x^3+x^2+1)\n"}, {"7", "1\n"}}},
    {"degree_200", {},
     {{"gf 65521"}, {kDegree200, kDegree200Factors}, {"x^2-4", "(x+2) (x+65519)\n"}, {kDegree200, kDegree200Factors}}},
    {"parse_errors_answer_on_standard_error", {},
     {{"gf 5"}, {"x^", "", "Cannot parse exponent 'x^'!\n"}, {"x", "(x)\n"}, {"ax^2", "", "Cannot parse coefficient 'a'!\n"},
      {"x^99999999999", "", "Degree 99999999999 too large, expected 1 maximum!\n"}, {"x+1", "(x+1)\n"}}},
    {"polynomial_before_a_field", {},
     {{"x^2+1", "", "Please specify a finite field before factoring a polynomial!\n"}, {"gf 3"}, {"x^2+1", "(x^2+1)\n"}}},
    {"help", {},
     {{"help", kHelp}, {"gf 7"}, {"helpx^3-1", kHelp + "(x+3) (x+5) (x+6)\n"}, {"x", "(x)\n"}}},
    {"field_switches", {},
     {{"gf 5"}, {"x^2+1", "(x+2) (x+3)\n"}, {"gf 13"}, {"x^2+1", "(x+5) (x+8)\n"},
      {"gf 9", "", "Unsupported nonprimal finite field size 9!\n"}, {"x^2+1", "(x+5) (x+8)\n"},
      {"gf 7 x^3-1", "(x+3) (x+5) (x+6)\n"}, {"gf 2147483647 x^2-2", "(x+65536) (x+2147418111)\n"}}},
    {"field_from_the_command_line", {"GF13"}, {{"x^2+1", "(x+5) (x+8)\n"}, {"x", "(x)\n"}}},
    {"stage_notes_with_v", {"-v"},
     {{"gf 5", "", "Using GF(5)\n"},
      {"3x^2+3", "3 (x+2) (x+3)\n", "SF(2) entering.\n" + distinct_degree_lines(2, false) + "ED(2 of deg 1) entering.\n"},
      {"x+1", "(x+1)\n", kLinearStages},
      {"ax", "", "Cannot parse coefficient 'a'!\n"},
      {"gf 65521", "", "Using GF(65521)\n"},
      {kDegree200, kDegree200Factors,
       "SF(200) entering.\n" + distinct_degree_lines(200, false) + "ED(200 of deg 1) entering.\n"}}},
    {"counters_with_vv", {"-vv"},
     {{"gf 11", "", "Using GF(11)\n"},
      {"x^10-1", linear_factors(from_1_to(10)) + "\n",
       "SF(10) entering.\n" + distinct_degree_lines(10, true) + "ED(10 of deg 1) entering.\n"},
      {"5", "5\n"}}},
    // Nothing to answer: the next line's answer must still come.
    {"lines_without_output", {},
     {{""}, {"gf 5"}, {"   "}, {"\t"}, {"\r"}, {"x", "(x)\n"}, {""}, {"gf 7"}, {""}, {"x^2+1", "(x^2+1)\n"}, {" "},
      {"-1", "6\n"}}},
};

struct ThreadSetting {
  const char* name;
  std::optional<std::string> value;
};

const ThreadSetting kThreadSettings[] = {{"threads_unset", {}}, {"threads_1", "1"}, {"threads_4", "4"}};

void PrintTo(const Session& s, std::ostream* os) { *os << s.name; }
void PrintTo(const ThreadSetting& t, std::ostream* os) { *os << t.name; }

class Coprocessed : public testing::TestWithParam<std::tuple<Session, ThreadSetting>> {};

TEST_P(Coprocessed, EveryAnswerArrivesBeforeTheNextLine) {
  const auto& [session, threads] = GetParam();
  Coprocess kelbo(kelbo_command(session.args), {{"KELBO_THREADS", threads.value}});
  std::string out, err;
  for (std::size_t i = 0; i < session.steps.size(); ++i) {
    const Step& step = session.steps[i];
    SCOPED_TRACE("line " + std::to_string(i + 1) + ": \"" + shown(step.line, 80) + "\"");
    ASSERT_TRUE(kelbo.send(step.line + "\n", kAnswerWait)) << "kelbo does not take its input";
    out += step.out;
    err += step.err;
    const bool arrived = kelbo.await(out.size(), err.size(), kAnswerWait);
    ASSERT_TRUE(arrived) << "the answer did not come while kelbo waited for the next line (waited "
                         << kAnswerWait.count() << " ms)\n  standard output so far: \"" << shown(kelbo.out())
                         << "\"\n  standard error so far:  \"" << shown(kelbo.err()) << "\"";
    ASSERT_TRUE(same_bytes("standard output", out, kelbo.out()));
    ASSERT_TRUE(same_bytes("standard error", err, kelbo.err()));
  }
  const ProcessResult end = kelbo.finish(kAnswerWait);
  ASSERT_FALSE(end.timed_out) << "kelbo did not end at the end of its input";
  EXPECT_TRUE(end.exited && end.exit_status == 0) << end.describe_end();
  EXPECT_TRUE(same_bytes("standard output at the end", out, end.out));
  EXPECT_TRUE(same_bytes("standard error at the end", err, end.err));
}

std::string coprocess_name(const testing::TestParamInfo<Coprocessed::ParamType>& info) {
  return std::get<0>(info.param).name + "_" + std::get<1>(info.param).name;
}

INSTANTIATE_TEST_SUITE_P(Sessions, Coprocessed,
                         testing::Combine(testing::ValuesIn(kSessions), testing::ValuesIn(kThreadSettings)),
                         coprocess_name);

// The expected lines above, checked against their own derivation.
TEST(CoprocessHelpers, FallingProductAndItsFactors) {
  EXPECT_EQ(poly_text(falling_product(2, 5)), "x^2+2x+2");  // (x-1)(x-2) = x^2 - 3x + 2
  EXPECT_EQ(falling_product_factors(2, 5), "(x+3) (x+4)\n");
  EXPECT_EQ(falling_product(200, 65521).size(), 201u);
}

}  // namespace
}  // namespace e2e

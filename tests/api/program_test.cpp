// The library and the program agree byte for byte: every example case of
// tests/cases through parse, factor and format gives the case's result line;
// the refusals give the program's own standard error (the program run as a
// child process); and a seeded stream of random polynomials gives the
// program's output line for line.
#include <gtest/gtest.h>

#include <map>

#include "api_check.hpp"
#include "jsonl.hpp"
#include "process_runner.hpp"
#include "refusal_cases.hpp"

namespace apitest {
namespace {

struct ExampleCase {
  std::string name, p, text, out;
};

void PrintTo(const ExampleCase& c, std::ostream* os) { *os << c.name; }

// Every case that prints a result line, in any mode: the line is the same in
// every mode that prints one.
std::vector<ExampleCase> example_cases() {
  std::vector<ExampleCase> all;
  for (const char* mode : {"plain", "fft", "v", "vv"}) {
    std::vector<e2e::JsonObject> objects;
    std::string error;
    const std::string path = std::string(KELBO_TEST_DATA) + "/cases/factor-" + mode + ".jsonl";
    if (!e2e::read_jsonl(path, objects, error)) {
      all.push_back({std::string("unreadable_") + mode, "", "", error});
      continue;
    }
    for (const e2e::JsonObject& o : objects) {
      if (o.at("out").empty()) continue;  // refused by --fft's limits
      all.push_back({std::string(mode) + "_" + o.at("id"), o.at("p"), o.at("text"), o.at("out")});
    }
  }
  return all;
}

class ExampleCaseLine : public testing::TestWithParam<ExampleCase> {};

TEST_P(ExampleCaseLine, FormatEqualsTheCase) {
  const ExampleCase& c = GetParam();
  ASSERT_FALSE(c.p.empty()) << c.out;
  kelbo::Factorizer kept(kelbo::PrimeField::from_text(c.p));
  EXPECT_EQ(kelbo::format(kept.factor(kept.parse(c.text))), c.out);
}

std::string case_name(const testing::TestParamInfo<ExampleCase>& i) {
  std::string s;
  for (char ch : i.param.name) s += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
  return s + "_" + std::to_string(i.index);
}

INSTANTIATE_TEST_SUITE_P(Api, ExampleCaseLine, testing::ValuesIn(example_cases()), case_name);

class RefusalAsProgram : public testing::TestWithParam<Refusal> {};

TEST_P(RefusalAsProgram, ProgramPrintsTheMessage) {
  const Refusal& r = GetParam();
  std::string input = "gf " + r.field + "\n";
  if (!r.text.empty()) input += r.text + "\n";
  const e2e::ProcessResult run = e2e::run_kelbo({}, input);
  ASSERT_TRUE(run.exited && run.exit_status == 0) << run.describe_end();
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, r.message);
}

INSTANTIATE_TEST_SUITE_P(Api, RefusalAsProgram, testing::ValuesIn(refusals()),
                         [](const testing::TestParamInfo<Refusal>& i) { return i.param.name; });

// Random polynomials of degree 0 to 30 over each field, written as the
// program reads them, in one run of the program.
TEST(ProgramAgreement, RandomStream) {
  std::mt19937_64 rng(2024);
  std::string input, expected;
  for (std::uint32_t p : kPrimes) {
    input += "gf " + std::to_string(p) + "\n";
    kelbo::Factorizer kept{kelbo::PrimeField(p)};
    for (int i = 0; i < 40; ++i) {
      const naive::Poly f = random_poly(rng, rng() % 31, p, i % 2 == 0);
      std::string text;
      for (std::size_t d = 0; d < f.size(); ++d) {
        if (f[d] == 0 && d > 0) continue;
        text += (text.empty() ? "" : " + ") + std::to_string(f[d]) + "x^" + std::to_string(d);
      }
      input += text + "\n";
      const kelbo::Factorization r = kept.factor(coefficients_of(f));
      EXPECT_TRUE(factors_correctly(f, r, p));
      expected += kelbo::format(r);
    }
  }
  const e2e::ProcessResult run = e2e::run_kelbo({}, input);
  ASSERT_TRUE(run.exited && run.exit_status == 0) << run.describe_end();
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out, expected);
}

}  // namespace
}  // namespace apitest

// Hostile input: each is followed by a good line, which must still get its
// exact result, and the run ends with exit status 0. The inputs are large, so
// each row makes its input only when it runs.
#include <random>

#include "kelbo_rows.hpp"
#include "reference/naive.hpp"

namespace e2e {
namespace {

const std::string kGoodLine = "x^2+1\n";        // over GF(5)
const std::string kGoodResult = "(x+2) (x+3)\n";

std::string degree_too_large(const std::string& e) { return "Degree " + e + " too large, expected 1 maximum!\n"; }
std::string needs_memory(const std::string& d) { return "Degree " + d + " needs more memory than this machine has!\n"; }

// The number written as n ones, modulo p: (10^n - 1) / 9.
unsigned repunit_mod(std::size_t n, unsigned p) {
  return static_cast<unsigned>((naive::mod_pow(10, n, p) + p - 1) % p * naive::inverse(9, p) % p);
}

Row hostile(std::string hostile_line, std::string out = "", std::string err = "") {
  return {.input = "gf 5\n" + hostile_line + "\n" + kGoodLine, .out = out + kGoodResult, .err = std::move(err)};
}

struct Hostile {
  const char* name;
  Row (*make)();
};

const Hostile kRows[] = {
    {"line_of_50_mb_of_terms", [] { return hostile(repeated("1+", 25'000'000) + "1", "1\n"); }},
    {"line_of_50_mb_of_garbage",
     [] {
       const std::string garbage(50'000'000, 'a');
       return hostile(garbage, "", "Cannot parse coefficient '" + garbage + "'!\n");
     }},
    {"line_of_100_mb_of_nuls", [] { return hostile(std::string(100'000'000, '\0')); }},
    {"line_of_10_mb_of_blanks_before_the_good_text",
     [] { return Row{.input = "gf 5\n" + std::string(10'000'000, ' ') + kGoodLine, .out = kGoodResult}; }},
    {"blank_lines_100000", [] { return hostile(std::string(100'000, '\n')); }},
    {"terms_500000", [] { return hostile(repeated("x+", 500'000) + "1", "(x+1)\n"); }},
    {"carets_1000000", [] { return hostile(repeated("x^1", 1'000'000), "(x)\n"); }},
    {"minus_signs_10000", [] { return hostile(std::string(10'000, '-') + "x", "", "Cannot parse coefficient ''!\n"); }},
    {"plus_signs_10000", [] { return hostile(std::string(10'000, '+') + "x", "", "Cannot parse coefficient ''!\n"); }},
    {"blank_separated_signs_10000",
     [] { return hostile(repeated("- ", 10'000) + "x", "", "Cannot parse coefficient ''!\n"); }},
    {"twenty_digit_exponent",
     [] { return hostile("x^99999999999999999999", "", degree_too_large("99999999999999999999")); }},
    {"twenty_digit_field_size",
     [] {
       return hostile("gf 99999999999999999999", "",
                      "Finite field with 99999999999999999999 elements is too large!\n");
     }},
    {"exponent_4294967295", [] { return hostile("x^4294967295", "", needs_memory("4294967295")); }},
    {"exponent_3000000000", [] { return hostile("x^3000000000", "", needs_memory("3000000000")); }},
    {"caret_4000000000_on_a_constant", [] { return hostile("2^4000000000", "", needs_memory("4000000000")); }},
    {"coefficient_of_1_mb_of_digits",
     [] {
       return Row{.input = "gf 2147483647\n" + std::string(1'000'000, '1') + "\ngf 5\n" + kGoodLine,
                  .out = std::to_string(repunit_mod(1'000'000, 2147483647)) + "\n" + kGoodResult};
     }},
    {"coefficient_of_x_of_1_mb_of_digits",
     [] {
       return Row{.input = "gf 2147483647\n" + std::string(1'000'000, '1') + "x\ngf 5\n" + kGoodLine,
                  .out = std::to_string(repunit_mod(1'000'000, 2147483647)) + " (x)\n" + kGoodResult};
     }},
    {"field_size_of_1_mb_of_digits",
     [] {
       const std::string digits(1'000'000, '1');
       return hostile("gf " + digits, "", "Finite field with " + digits + " elements is too large!\n");
     }},
    // Degree 10000 over the largest field: the square-free stage takes it apart.
    {"degree_10000_over_the_largest_field",
     [] {
       return Row{.input = "gf 2147483647\nx^10000\nx^10000+x^9999\n3x^10000\ngf 5\n" + kGoodLine,
                  .out = "(x)^10000\n(x+1) (x)^9999\n3 (x)^10000\n" + kGoodResult};
     }},
    {"exponent_of_1_mb_of_digits",
     [] {
       const std::string digits(1'000'000, '9');
       return hostile("x^" + digits, "", degree_too_large(digits));
     }},
};

void PrintTo(const Hostile& h, std::ostream* os) { *os << h.name; }

class HostileInput : public testing::TestWithParam<Hostile> {};

TEST_P(HostileInput, GoodLineAfterItIsAnswered) { expect_run(GetParam().make()); }

INSTANTIATE_TEST_SUITE_P(Runs, HostileInput, testing::ValuesIn(kRows),
                         [](const testing::TestParamInfo<Hostile>& info) { return std::string(info.param.name); });

// Random bytes, NULs and newlines among them, from a fixed seed. What the
// random lines print cannot be written down; the good line after them must
// still be answered, last, and the run must end normally.
TEST(HostileRandomBytes, GoodLineAfterThemIsAnswered) {
  std::mt19937 bits(20240617);
  std::string noise;
  noise.reserve(1 << 20);
  while (noise.size() < (1u << 20)) {
    const uint32_t v = bits();
    for (int k = 0; k < 4; ++k) noise += static_cast<char>((v >> (8 * k)) & 0xFF);
  }
  ASSERT_NE(noise.find('\0'), std::string::npos);
  const ProcessResult r = run_kelbo({}, "gf 5\n" + noise + "\ngf 5\n" + kGoodLine);
  ASSERT_FALSE(r.timed_out) << r.describe_end();
  EXPECT_TRUE(r.exited && r.exit_status == 0) << r.describe_end();
  ASSERT_GE(r.out.size(), kGoodResult.size());
  EXPECT_TRUE(same_bytes("end of standard output", kGoodResult, r.out.substr(r.out.size() - kGoodResult.size())));
}

}  // namespace
}  // namespace e2e

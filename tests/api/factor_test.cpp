// factor() and Factorizer::factor against the independent judge: hand-picked
// polynomials with their result lines, random ones over every test field, a
// Factorizer kept across fields and degrees, and the two coefficient types.
#include <gtest/gtest.h>

#include <climits>

#include "api_check.hpp"

namespace apitest {
namespace {

struct Known {
  const char* name;
  std::uint32_t p;
  Coefficients c;  // lowest first, as handed to factor()
  const char* line;
};

void PrintTo(const Known& k, std::ostream* os) { *os << k.name; }

// Result lines derived by hand (the factors multiplied back, each checked
// irreducible), so that both the factors and the line are pinned.
const Known kKnown[] = {
    {"no_coefficients", 5, {}, "0\n"},
    {"zeros_only", 5, {0, 0, 0}, "0\n"},
    {"constant", 5, {7}, "2\n"},
    {"constant_p", 5, {5}, "0\n"},
    {"one", 7, {1}, "1\n"},
    {"linear_monic", 5, {3, 1}, "(x+3)\n"},
    {"linear", 5, {1, 2}, "2 (x+3)\n"},
    {"zeros_on_top", 5, {1, 1, 0, 0, 5, 10}, "(x+1)\n"},
    {"unreduced", 5, {9, 0, 0, 0, 6}, "(x+1) (x+2) (x+3) (x+4)\n"},
    {"x_alone", 3, {0, 1}, "(x)\n"},
    {"x_squared", 3, {0, 0, 1}, "(x)^2\n"},
    {"gf2_x2_x", 2, {0, 1, 1}, "(x) (x+1)\n"},
    {"gf2_irreducible", 2, {1, 1, 0, 0, 1}, "(x^4+x+1)\n"},
    {"gf2_square", 2, {1, 0, 1, 0, 1}, "(x^2+x+1)^2\n"},
    {"gf2_fourth_power", 2, {1, 0, 0, 0, 1}, "(x+1)^4\n"},
    {"gf3_x9_x", 3, {0, 2, 0, 0, 0, 0, 0, 0, 0, 1},
     "(x) (x+1) (x+2) (x^2+1) (x^2+x+2) (x^2+2x+2)\n"},
    {"gf5_pth_power_times", 5, {2, 1, 0, 0, 0, 2, 1}, "(x+2) (x+1)^5\n"},
    {"gf101_x2_1", 101, {1, 0, 1}, "(x+10) (x+91)\n"},
    {"gf65521_mixed", 65521, {0, 0, 2, 4, 2}, "2 (x)^2 (x+1)^2\n"},
    {"largest_prime_all_ones", 2147483647u, {0xFFFFFFFFu, 0xFFFFFFFFu}, "(x+1)\n"},
    {"largest_prime_x2_minus_1", 2147483647u, {2147483646u, 0, 1}, "(x+1) (x+2147483646)\n"},
};

class KnownFactorization : public testing::TestWithParam<Known> {};

TEST_P(KnownFactorization, LineAndFactors) {
  const Known& k = GetParam();
  const kelbo::PrimeField field(k.p);
  const kelbo::Factorization r = kelbo::factor(field, k.c);
  EXPECT_TRUE(factors_correctly(k.c, r, k.p));
  EXPECT_EQ(kelbo::format(r), k.line);
  kelbo::Factorizer kept(field);
  EXPECT_EQ(kept.factor(k.c), r);
}

INSTANTIATE_TEST_SUITE_P(Api, KnownFactorization, testing::ValuesIn(kKnown),
                         [](const testing::TestParamInfo<Known>& i) { return std::string(i.param.name); });

// Random polynomials, and products with repeated factors (square-free parts
// of every multiplicity, p-th powers among them), over each field.
class RandomFactorization : public testing::TestWithParam<std::uint32_t> {};

TEST_P(RandomFactorization, JudgedCorrect) {
  const std::uint32_t p = GetParam();
  std::mt19937_64 rng(p * 7919u + 1);
  kelbo::Factorizer kept{kelbo::PrimeField(p)};
  for (std::size_t d = 0; d <= 48; ++d) {
    const naive::Poly f = random_poly(rng, d, p, d % 3 == 0);
    EXPECT_TRUE(factors_correctly(f, kept.factor(coefficients_of(f)), p)) << "degree " << d;
  }
  for (int i = 0; i < 12; ++i) {
    const naive::Poly g = random_poly(rng, 1 + rng() % 4, p), h = random_poly(rng, rng() % 6, p);
    const std::uint64_t e = 2 + rng() % (p < 8 ? 2 * p : 4);
    const naive::Poly f = naive::mul(naive::pow(g, e, p), h, p);
    EXPECT_TRUE(factors_correctly(f, kept.factor(coefficients_of(f)), p)) << "g^" << e << " h";
  }
}

INSTANTIATE_TEST_SUITE_P(Api, RandomFactorization, testing::ValuesIn(kPrimes));

// One Factorizer over a stream that changes field and degree, up and down,
// so that its tables are kept, outgrown and replaced: every result judged
// and equal to a one-off call's.
TEST(Factorizer, KeptAcrossFieldsAndDegrees) {
  std::mt19937_64 rng(42);
  kelbo::Factorizer kept{kelbo::PrimeField(3)};
  const std::size_t degrees[] = {5, 40, 3, 80, 0, 30, 1, 100, 2};
  for (int round = 0; round < 2; ++round) {
    for (std::uint32_t p : kPrimes) {
      kept.set_field(kelbo::PrimeField(p));
      EXPECT_EQ(kept.field().prime(), p);
      for (std::size_t d : degrees) {
        const Coefficients c = coefficients_of(random_poly(rng, d, p));
        const kelbo::Factorization r = kept.factor(c);
        EXPECT_TRUE(factors_correctly(c, r, p)) << "GF(" << p << "), degree " << d;
        if (round == 0) {
          EXPECT_EQ(r, kelbo::factor(kelbo::PrimeField(p), c));
        }
      }
    }
  }
}

// factor(c, out) gives what factor(c) gives, whatever out held before.
TEST(Factorizer, IntoReusedResult) {
  std::mt19937_64 rng(7);
  kelbo::Factorizer kept{kelbo::PrimeField(101)};
  kelbo::Factorization out;
  out.leading = 99;
  out.factors.assign(30, kelbo::Factor{{5, 4, 3, 2, 1}, 9});
  for (std::size_t d : {30, 2, 0, 17, 1, 60}) {
    const Coefficients c = coefficients_of(random_poly(rng, d, 101));
    kept.factor(c, out);
    EXPECT_EQ(out, kept.factor(c)) << "degree " << d;
    EXPECT_TRUE(factors_correctly(c, out, 101));
  }
}

// Signed coefficients stand for their residues: -1 is p - 1, INT32_MIN is
// -(2^31) mod p.
TEST(Factor, SignedCoefficientsAreResidues) {
  const std::vector<std::int32_t> signed_cases[] = {
      {-1, 0, 1}, {INT32_MIN, INT32_MAX, -5, 1}, {3, -7, 0, 0, -1}, {-2147483647, 1}, {0, 0, 0, -0}};
  for (std::uint32_t p : kPrimes) {
    const kelbo::PrimeField field(p);
    kelbo::Factorizer kept(field);
    for (const auto& s : signed_cases) {
      Coefficients u;
      for (std::int32_t v : s) u.push_back(static_cast<std::uint32_t>(((int64_t{v} % p) + p) % p));
      const kelbo::Factorization r = kelbo::factor(field, s);
      EXPECT_EQ(r, kelbo::factor(field, u)) << "GF(" << p << ")";
      EXPECT_EQ(kept.factor(s), r);
      kelbo::Factorization into;
      kept.factor(s, into);
      EXPECT_EQ(into, r);
      EXPECT_TRUE(factors_correctly(u, r, p));
    }
  }
}

// A Factorizer with helper threads, below and past the degrees where the
// stages split their work: the results of one thread, judged.
TEST(Factorizer, WithSeveralThreads) {
  std::mt19937_64 rng(5);
  for (std::uint32_t p : {2u, 65521u}) {
    kelbo::Factorizer one{kelbo::PrimeField(p)}, four(kelbo::PrimeField(p), 4);
    EXPECT_EQ(four.threads(), 4u);
    for (std::size_t d : {10, 150, 400}) {
      const Coefficients c = coefficients_of(random_poly(rng, d, p));
      const kelbo::Factorization r = four.factor(c);
      EXPECT_TRUE(factors_correctly(c, r, p)) << "GF(" << p << "), degree " << d;
      EXPECT_EQ(r, one.factor(c));
      EXPECT_EQ(four.is_irreducible(c), one.is_irreducible(c));
    }
  }
}

}  // namespace
}  // namespace apitest

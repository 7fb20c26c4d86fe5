// is_irreducible against Rabin's test of the naive reference: hand-picked
// cases, products of irreducible factors whose degrees each branch of the
// test has to catch, random polynomials, and agreement with factor().
#include <gtest/gtest.h>

#include "api_check.hpp"

namespace apitest {
namespace {

struct Known {
  const char* name;
  std::uint32_t p;
  Coefficients c;
  bool irreducible;
};

void PrintTo(const Known& k, std::ostream* os) { *os << k.name; }

const Known kKnown[] = {
    {"zero", 5, {}, false},
    {"constant", 5, {3}, false},
    {"constant_reducing_to_zero", 5, {10, 5}, false},
    {"linear", 5, {3, 1}, true},
    {"linear_not_monic", 65521, {1, 9}, true},
    {"gf3_x2_1", 3, {1, 0, 1}, true},
    {"gf5_x2_1", 5, {1, 0, 1}, false},
    {"gf2_x4_x_1", 2, {1, 1, 0, 0, 1}, true},
    {"gf2_square", 2, {1, 0, 1, 0, 1}, false},
    {"gf2_x2", 2, {0, 0, 1}, false},
    {"gf5_pth_power", 5, {1, 0, 0, 0, 0, 1}, false},
    {"gf7_x3_1", 7, {1, 0, 0, 1}, false},           // the root -1
    {"gf7_x3_2", 7, {2, 0, 0, 1}, true},            // -2 is no cube modulo 7
    {"unreduced_x2_1_over_3", 3, {4, 3, 7}, true},  // x^2 + 1 again
};

class KnownIrreducibility : public testing::TestWithParam<Known> {};

TEST_P(KnownIrreducibility, Answer) {
  const Known& k = GetParam();
  const naive::Poly f = reduced(k.c, k.p);
  ASSERT_EQ(!f.empty() && factorcheck::is_irreducible(naive::monic(f, k.p), k.p), k.irreducible)
      << "the table disagrees with the reference";
  const kelbo::PrimeField field(k.p);
  EXPECT_EQ(kelbo::is_irreducible(field, k.c), k.irreducible);
  kelbo::Factorizer kept(field);
  EXPECT_EQ(kept.is_irreducible(k.c), k.irreducible);
}

INSTANTIATE_TEST_SUITE_P(Api, KnownIrreducibility, testing::ValuesIn(kKnown),
                         [](const testing::TestParamInfo<Known>& i) { return std::string(i.param.name); });

// Products of irreducible factors without a linear one, by the degrees of
// the factors: every check of the test (the gcd at n/q for each prime q
// dividing n, the final x^(p^n) = x) has cases that reach it.
class ProductsOfIrreducibles : public testing::TestWithParam<std::uint32_t> {};

TEST_P(ProductsOfIrreducibles, AreReducible) {
  const std::uint32_t p = GetParam();
  std::mt19937_64 rng(p + 11);
  const std::vector<std::vector<std::size_t>> degree_sets = {
      {2, 3},     // n = 5, prime: only x^(p^5) = x fails
      {3, 3},     // n = 6: caught at n/2 = 3
      {2, 4},     // n = 6: caught at n/3 = 2
      {2, 2, 2},  // n = 6: caught at 2, a cube over GF(2)
      {4, 8},     // n = 12: caught at n/3 = 4
      {6, 6},     // n = 12: caught at n/2 = 6
      {5, 7},     // n = 12: divides neither 4 nor 6, only the final check
      {3, 5, 7},  // n = 15: caught at n/5 = 3
      {2, 9},     // n = 11, prime
      {10, 10, 10, 10, 10, 50},  // n = 100: caught at n/5 = 20, past several giant steps
      {49, 51},                  // n = 100: only the final check
  };
  kelbo::Factorizer kept{kelbo::PrimeField(p)};
  for (const auto& degrees : degree_sets) {
    naive::Poly f{1};
    for (std::size_t d : degrees) f = naive::mul(f, random_irreducible(rng, d, p), p);
    EXPECT_FALSE(kept.is_irreducible(coefficients_of(f))) << "GF(" << p << "), degrees " << testing::PrintToString(degrees);
    // Scaled, it is no more irreducible.
    for (auto& v : f) v = v * (p - 1) % p;
    EXPECT_FALSE(kept.is_irreducible(coefficients_of(f)));
  }
}

INSTANTIATE_TEST_SUITE_P(Api, ProductsOfIrreducibles, testing::ValuesIn(kPrimes));

// Random polynomials, and random irreducible ones, of degrees 2 to 40, and
// the same answer from factor(): one factor, multiplicity 1, full degree.
class RandomIrreducibility : public testing::TestWithParam<std::uint32_t> {};

TEST_P(RandomIrreducibility, AgreesWithReferenceAndFactor) {
  const std::uint32_t p = GetParam();
  std::mt19937_64 rng(p * 31u + 3);
  kelbo::Factorizer kept{kelbo::PrimeField(p)};
  for (std::size_t d = 2; d <= 40; d += (d < 16 ? 1 : 6)) {
    for (const naive::Poly& f : {random_poly(rng, d, p), random_irreducible(rng, d, p)}) {
      const bool want = factorcheck::is_irreducible(naive::monic(f, p), p);
      const Coefficients c = coefficients_of(f);
      EXPECT_EQ(kept.is_irreducible(c), want) << "GF(" << p << "), degree " << d;
      const kelbo::Factorization r = kept.factor(c);
      EXPECT_EQ(r.factors.size() == 1 && r.factors[0].multiplicity == 1 && r.factors[0].degree() == d, want);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Api, RandomIrreducibility, testing::ValuesIn(kPrimes));

}  // namespace
}  // namespace apitest

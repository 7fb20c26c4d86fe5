// The judge must be trustworthy before it judges the stages: its Rabin test
// against the naive one and against known counts of irreducibles, and its
// verdict on lists that break one promise each.
#include <gtest/gtest.h>

#include <random>
#include <utility>
#include <vector>

#include "factor/known_factors.hpp"
#include "reference/factor_check.hpp"
#include "support/engines.hpp"
#include "support/factor_assert.hpp"

namespace {

using naive::Poly;

TEST(FactorCheck, IrreducibilityAgreesWithNaiveRabin) {
  std::mt19937_64 rng(7);
  for (uint64_t p : {2ull, 3ull, 5ull, 101ull, 2147483647ull}) {
    for (size_t d = 1; d <= 8; ++d) {
      for (int k = 0; k < 12; ++k) {
        const Poly f = naive::random_poly(rng, d, p, true);
        EXPECT_EQ(factorcheck::is_irreducible(f, p), naive::is_irreducible(f, p)) << "p=" << p << " d=" << d;
      }
    }
  }
}

// (p^d - sum over proper divisors) / d monic irreducibles of degree d.
TEST(FactorCheck, CountsOfIrreduciblesMatchGaussFormula) {
  const struct {
    uint64_t p;
    size_t d;
    size_t count;
  } rows[] = {{2, 1, 2}, {2, 2, 1}, {2, 3, 2}, {2, 4, 3}, {2, 6, 9}, {3, 2, 3}, {3, 3, 8}, {5, 2, 10}, {7, 2, 21}};
  for (const auto& r : rows)
    EXPECT_EQ(known::all_irreducibles(r.p, r.d).size(), r.count) << "p=" << r.p << " d=" << r.d;
}

kelbo::FactorList list_of(const std::vector<std::pair<uint32_t, Poly>>& entries) {
  kelbo::FactorList out;
  for (const auto& [c, f] : entries) out.push_back({c, support::block_of(f)});
  return out;
}

TEST(FactorCheck, AcceptsOnlyTheOrderedCompleteFactorization) {
  support::use_prime(5);
  // 3x^4 + 3x^2 = 3 (x+2) (x+3) x^2 over GF(5).
  const Poly input{0, 0, 3, 0, 3};
  const Poly three{3}, x{0, 1}, x2{2, 1}, x3{3, 1};
  const struct {
    std::vector<std::pair<uint32_t, Poly>> list;
    bool good;
    const char* what;
  } rows[] = {
      {{{1, three}, {1, x2}, {1, x3}, {2, x}}, true, "the factorization"},
      {{{1, three}, {1, x3}, {1, x2}, {2, x}}, false, "coefficients out of order"},
      {{{1, three}, {2, x}, {1, x2}, {1, x3}}, false, "multiplicities out of order"},
      {{{1, x2}, {1, x3}, {2, x}}, false, "leading coefficient missing"},
      {{{1, three}, {1, x2}, {1, x3}, {1, x}}, false, "count too small"},
      {{{1, three}, {1, x2}, {1, x3}, {1, x}, {1, x}}, false, "repeated factor instead of a count"},
      {{{1, three}, {1, {1, 0, 1}}, {2, x}}, false, "reducible factor x^2+1"},
      {{{1, {1}}, {1, three}, {1, x2}, {1, x3}, {2, x}}, false, "extra constant 1"},
      {{{1, three}, {1, {4, 2}}, {1, x3}, {2, x}}, false, "factor not monic"},
  };
  for (const auto& r : rows)
    EXPECT_EQ(bool(support::is_factorization(input, list_of(r.list), 5)), r.good) << r.what;

  EXPECT_TRUE(support::is_factorization({}, list_of({{1, {}}}), 5));
  EXPECT_FALSE(support::is_factorization({}, list_of({}), 5));
  EXPECT_FALSE(support::is_factorization({2}, list_of({{2, {2}}}), 5));
}

}  // namespace

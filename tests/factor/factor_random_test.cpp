// The whole pipeline on seeded random input, every result judged by the
// independent checker.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <utility>
#include <vector>

#include "factor/driver.hpp"
#include "support/engines.hpp"
#include "support/factor_assert.hpp"
#include "factor/known_factors.hpp"

namespace {

using naive::Poly;


// Factors input over GF(p) and judges the list. false when the engine does not
// take the field at this degree (nothing was run).
// D defaults to the degree; the program may set the workspace up for more.
template <class E>
bool factor_and_judge(uint32_t p, const Poly& input, unsigned seed, uint32_t D = 0) {
  if (D == 0) D = static_cast<uint32_t>(input.size() - 1);
  support::EngineScope scope(p, D);
  kelbo::Factored out;
  scope.ws.rng.state = seed;
  kelbo::factor_polynomial(*scope, support::block_of(input).get(), out, kelbo::Progress{});
  EXPECT_TRUE(support::is_factorization(input, out, p)) << "p=" << p << " degree " << D;
  return true;
}

const uint32_t kPrimes[] = {2, 3, 5, 101, 65521, 2147483647};

TEST(FactorRandom, DenseInputs) {
  std::mt19937_64 rng(1);
  for (uint32_t p : kPrimes) {
    for (size_t n : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 13, 16, 21, 33, 40, 64, 77, 150, 220, 300}) {
      for (int k = 0; k < (n <= 40 ? 3 : 1); ++k) {
        const bool monic = k == 1;  // the others get a leading coefficient to split off
        factor_and_judge<kelbo::Engine>(p, naive::random_poly(rng, n, p, monic), static_cast<unsigned>(n + k));
      }
    }
  }
}

// The workspace is set up from an estimate of the degree that may be far
// above the true one; tables and transforms are then larger than needed.
TEST(FactorRandom, WorkspaceLargerThanTheDegree) {
  std::mt19937_64 rng(44);
  for (uint32_t p : {2u, 3u, 101u, 2147483647u}) {
    for (size_t n : {1, 4, 11, 40, 120}) {
      const Poly input = naive::random_poly(rng, n, p);
      for (uint32_t D : {static_cast<uint32_t>(n + 1), static_cast<uint32_t>(4 * n + 9)})
        factor_and_judge<kelbo::Engine>(p, input, 2, D);
    }
  }
}

// Products of powers of random (mostly reducible) polynomials: shared factors
// between the bases merge their multiplicities.
TEST(FactorRandom, ProductsOfRandomPowers) {
  std::mt19937_64 rng(8);
  for (uint32_t p : kPrimes) {
    const uint32_t top = p <= 5 ? p * p + 1 : 7;
    for (int k = 0; k < 6; ++k) {
      Poly input{1 + rng() % (p - 1)};
      for (int b = 0; b < 3; ++b) {
        const Poly base = naive::random_poly(rng, 1 + rng() % 6, p, true);
        const uint32_t e = 1 + static_cast<uint32_t>(rng() % top);
        input = naive::mul(input, naive::pow(base, e, p), p);
      }
      factor_and_judge<kelbo::Engine>(p, input, static_cast<unsigned>(k));
    }
  }
}

// Random factors with multiplicities up to p^2 + 1 and a leading coefficient.
TEST(FactorRandom, RepeatedFactors) {
  const struct {
    uint32_t p;
    uint64_t lead;
    std::vector<std::pair<size_t, uint32_t>> rows;  // (degree, multiplicity) of each factor
  } cases[] = {
      {2, 1, {{1, 5}, {1, 4}, {2, 3}, {3, 2}, {3, 1}}},
      {2, 1, {{1, 1}, {1, 2}, {2, 5}, {4, 4}, {4, 3}, {5, 1}}},
      {2, 1, {{3, 5}, {3, 5}, {6, 2}, {7, 1}}},
      {3, 2, {{1, 10}, {1, 9}, {1, 3}, {2, 4}, {2, 1}, {3, 2}}},
      {3, 1, {{2, 10}, {2, 6}, {1, 7}, {4, 1}, {5, 3}}},
      {3, 2, {{1, 1}, {1, 2}, {1, 8}, {3, 9}, {3, 10}}},
      {5, 3, {{1, 26}, {1, 25}, {1, 5}, {2, 6}, {2, 4}, {3, 1}}},
      {5, 1, {{2, 26}, {1, 10}, {3, 11}, {1, 1}, {4, 2}}},
      {5, 4, {{1, 24}, {1, 20}, {1, 15}, {2, 26}, {6, 1}}},
  };
  std::mt19937_64 rng(77);
  for (const auto& c : cases) {
    const Poly input = known::assemble(rng, c.p, c.rows, c.lead).expand(c.p);
    ASSERT_TRUE(factor_and_judge<kelbo::Engine>(c.p, input, 3)) << "p=" << c.p;
  }
}

// Many factors that distinct-degree factorization leaves in one group.
TEST(FactorRandom, ManyFactorsOfOneDegree) {
  std::mt19937_64 rng(5);
  auto distinct = [&](uint32_t p, size_t d, size_t count) {
    std::vector<Poly> taken;
    for (size_t i = 0; i < count; ++i) known::fresh_irreducible(rng, p, d, taken);
    return known::product(taken, p);
  };
  const std::vector<std::pair<uint32_t, Poly>> inputs = {
      {101, distinct(101, 1, 40)},
      {65521, distinct(65521, 1, 40)},
      {2147483647, distinct(2147483647, 1, 40)},
      {101, distinct(101, 2, 10)},
      {65521, distinct(65521, 3, 10)},
      {5, known::product(known::all_irreducibles(5, 2), 5)},
      {5, naive::pow(known::product(known::all_irreducibles(5, 2), 5), 2, 5)},
      {2, known::product(known::all_irreducibles(2, 5), 2)},
      {3, naive::mul({2}, known::product(known::all_irreducibles(3, 3), 3), 3)},
  };
  for (const auto& [p, input] : inputs) factor_and_judge<kelbo::Engine>(p, input, 17);
}

// Degree 1000 from known factors of small degree, so that the judge stays
// cheap while the transform and Karatsuba paths take the large products;
// GF(991) is the largest field "--fft" takes at this degree.
TEST(FactorRandom, DegreeOneThousandFromKnownFactors) {
  for (uint32_t p : {991u, 2147483647u}) {
    std::mt19937_64 rng(p);
    std::vector<std::pair<size_t, uint32_t>> rows;
    size_t n = 0;
    for (size_t i = 0; n < 1000; ++i) {
      const size_t d = std::min<size_t>(1 + rng() % 30, 1000 - n);
      const uint32_t m = (i % 7 == 0 && n + 3 * d <= 1000) ? 3 : 1;
      rows.emplace_back(d, m);
      n += d * m;
    }
    const Poly input = known::assemble(rng, p, rows, 1 + rng() % (p - 1)).expand(p);
    ASSERT_EQ(input.size(), 1001u);
    factor_and_judge<kelbo::Engine>(p, input, 29);
  }
}

// x^(p^k) - x is the product of every monic irreducible of degree dividing k.
TEST(FactorRandom, XToThePToTheKMinusX) {
  const struct {
    uint32_t p;
    uint64_t q;  // p^k
  } rows[] = {{2, 64}, {2, 128}, {3, 27}, {3, 81}, {5, 25}, {7, 49}, {101, 101}};
  for (const auto& r : rows) {
    Poly f(r.q + 1, 0);
    f[r.q] = 1;
    f[1] = r.p - 1;
    ASSERT_TRUE(factor_and_judge<kelbo::Engine>(r.p, f, 23)) << "p=" << r.p << " q=" << r.q;
  }
}

}  // namespace

// equal_degree_factor: a product of r distinct irreducibles of degree d comes
// back as r entries (1, factor), in whatever order the random splits give.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "support/engines.hpp"
#include "factor/equal_degree.hpp"
#include "factor/known_factors.hpp"

namespace {

using naive::Poly;


// The split of the product of factors, sorted, after checking every count is 1.
template <class E>
std::vector<Poly> split(uint32_t p, const std::vector<Poly>& factors, uint32_t d, unsigned seed) {
  const Poly g = known::product(factors, p);
  support::EngineScope scope(p, static_cast<uint32_t>(g.size() - 1));
  kelbo::Polynomial block = support::block_of(g);
  kelbo::FactorList out;
  scope.ws.rng.state = seed;
  kelbo::equal_degree_factor(*scope, block, out, d, kelbo::Progress{});
  std::vector<Poly> r;
  for (const auto& e : out) {
    EXPECT_EQ(e.count, 1u);
    r.push_back(support::to_naive(e.poly));
  }
  std::sort(r.begin(), r.end());
  return r;
}

TEST(EqualDegree, IrreducibleInputIsSharedAndDrawsNothing) {
  const struct {
    uint32_t p;
    Poly g;
    uint32_t d;
  } rows[] = {{5, {3, 1}, 1}, {5, {2, 0, 1}, 2}, {2, {1, 0, 1, 0, 0, 1}, 5}};
  for (const auto& r : rows) {
    support::EngineScope scope(r.p, r.d);
    kelbo::Polynomial g = support::block_of(r.g);
    kelbo::FactorList out;
    scope.ws.rng.state = 77;
    kelbo::equal_degree_factor(*scope, g, out, r.d, kelbo::Progress{});
    EXPECT_EQ(scope.ws.rng.state, 77u) << "a value was drawn from the generator";
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].count, 1u);
    EXPECT_EQ(out[0].poly.get(), g.get());
  }
}

// Over GF(2) with d = 1 the trace is R itself; only R = x or x + 1 splits.
TEST(EqualDegree, XSquaredPlusXOverGF2) {
  for (unsigned seed = 1; seed <= 5; ++seed)
    EXPECT_EQ(split<kelbo::Engine>(2, {{0, 1}, {1, 1}}, 1, seed), (std::vector<Poly>{{0, 1}, {1, 1}}));
}

// Random distinct factors of one degree: d from 1 to 7 takes the trace through
// odd and even k, GF(2) its own branch, GF(3) the exponent e = 1.
TEST(EqualDegree, SplitsIntoTheChosenFactors) {
  const struct {
    uint32_t p;
    uint32_t d;
    size_t r;
  } rows[] = {
      {2, 1, 2}, {2, 2, 1}, {2, 3, 2}, {2, 4, 3}, {2, 5, 6}, {2, 6, 9}, {2, 7, 4},
      {3, 1, 3}, {3, 2, 3}, {3, 3, 8}, {3, 4, 5},
      {5, 1, 5}, {5, 2, 10}, {7, 3, 6},
      {101, 1, 40}, {101, 2, 12}, {101, 6, 4},
      {65521, 1, 40}, {65521, 3, 6},
      {2147483647, 1, 20}, {2147483647, 4, 4},
  };
  std::mt19937_64 rng(31);
  for (const auto& row : rows) {
    std::vector<Poly> chosen;
    for (size_t i = 0; i < row.r; ++i) known::fresh_irreducible(rng, row.p, row.d, chosen);
    std::sort(chosen.begin(), chosen.end());
    EXPECT_EQ(split<kelbo::Engine>(row.p, chosen, row.d, 1000 + row.p), chosen)
        << "p=" << row.p << " d=" << row.d << " r=" << row.r;
  }
}

TEST(EqualDegree, EveryMonicIrreducibleOfADegree) {
  const struct {
    uint32_t p;
    uint32_t d;
  } rows[] = {{2, 4}, {3, 2}, {3, 3}, {5, 2}};
  for (const auto& r : rows) {
    std::vector<Poly> all = known::all_irreducibles(r.p, r.d);
    std::sort(all.begin(), all.end());
    EXPECT_EQ(split<kelbo::Engine>(r.p, all, r.d, 3), all) << "p=" << r.p << " d=" << r.d;
  }
}

// R + R^p + ... + R^(p^(k-1)) mod f, each conjugate by repeated naive p-th
// powers, against the doubling scheme for k from 1 to 7 (odd and even, one
// to three bits).
TEST(EqualDegree, FrobeniusTraceIsTheSumOfConjugates) {
  std::mt19937_64 rng(13);
  for (uint32_t p : {2u, 3u, 101u, 2147483647u}) {
    for (uint32_t n : {1u, 6u, 17u}) {
      support::EngineScope scope(p, n);
      const Poly f = naive::random_poly(rng, n, p, true);
      const Poly R = naive::rem(naive::random_poly(rng, n, p), f, p);
      const kelbo::Polynomial fb = support::block_of(f);
      const kelbo::Modulus M = scope->modulus_build(fb, 2 * n);
      const kelbo::Polynomial X1 = support::block_of(naive::powmod({0, 1}, p, f, p), n + 1);
      const kelbo::Polynomial Rb = support::block_of(R, n + 1);
      Poly expected, conjugate = R;
      for (uint32_t k = 1; k <= 7; ++k) {
        expected = naive::add(expected, conjugate, p);
        conjugate = naive::powmod(conjugate, p, f, p);
        kelbo::Polynomial result = kelbo::poly_new(n);
        kelbo::frobenius_trace(*scope, Rb, X1, M, k, result);
        EXPECT_EQ(support::to_naive(result), expected) << "p=" << p << " n=" << n << " k=" << k;
      }
    }
  }
}

// Progress items come every 500 factors, and the line is closed only when
// there were any.
TEST(EqualDegreeProgress, ItemsEveryFiveHundredFactors) {
  const uint32_t p = 65521;
  for (const auto& [r, expected] :
       std::vector<std::pair<uint32_t, std::string>>{
           {499, "ED(499 of deg 1) entering.\n"},
           {1200, "ED(1200 of deg 1) entering.\n[500/1200] [1000/1200] \n"}}) {
    Poly g{1};
    for (uint32_t a = 1; a <= r; ++a) g = naive::mul(g, Poly{a, 1}, p);
    support::EngineScope scope(p, r);
    kelbo::Polynomial block = support::block_of(g);
    kelbo::FactorList out;
    scope.ws.rng.state = 11;
    testing::internal::CaptureStderr();
    kelbo::equal_degree_factor(*scope, block, out, 1, kelbo::Progress{2});
    EXPECT_EQ(testing::internal::GetCapturedStderr(), expected);
    EXPECT_EQ(out.size(), r);
  }
}

}  // namespace

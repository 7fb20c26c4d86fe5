// distinct_degree_factor: one entry (d, product of the factors of degree d)
// per degree, ascending, with the factor above every interval as the leftover
// that stays in the caller's f.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <vector>

#include "factor/distinct_degree.hpp"
#include "factor/driver.hpp"
#include "support/engines.hpp"
#include "support/factor_assert.hpp"
#include "factor/known_factors.hpp"

namespace {

using naive::Poly;
using Groups = std::vector<std::pair<uint32_t, Poly>>;


// The smallest t >= 1 with t^2 >= floor(n / 2).
uint32_t intervals_for(uint32_t n) {
  uint32_t t = 1;
  while (t * t < n / 2) ++t;
  return t;
}

// The groups expected for distinct irreducible factors: products by degree.
Groups grouped(const std::vector<Poly>& factors, uint64_t p) {
  std::map<uint32_t, Poly> by_degree;
  for (const Poly& f : factors) {
    const uint32_t d = static_cast<uint32_t>(f.size() - 1);
    auto it = by_degree.find(d);
    if (it == by_degree.end()) by_degree.emplace(d, f);
    else it->second = naive::mul(it->second, f, p);
  }
  return Groups(by_degree.begin(), by_degree.end());
}

// Runs the stage on the product of the factors and checks what the caller's f
// holds afterwards: the leftover of degree above the intervals (shared with
// the last entry), or 1. With err, the stage runs at that verbosity and err
// receives what it printed.
template <class E>
Groups distinct_degree_of(uint32_t p, const std::vector<Poly>& factors, int verbosity = 0,
                          std::string* err = nullptr) {
  const Poly input = known::product(factors, p);
  const uint32_t n = static_cast<uint32_t>(input.size() - 1);
  support::EngineScope scope(p, n);
  kelbo::Polynomial f = support::block_of(input);
  // The intervals cover 1 .. l g: l = g = t below the planning degree.
  uint32_t covered = intervals_for(n) * intervals_for(n);
  if (n >= kelbo::ddf_plan_degree) {
    const auto M = scope->modulus_build(f, 2 * n);
    const kelbo::DistinctDegreePlan plan = kelbo::distinct_degree_plan(*scope, n, M);
    covered = plan.baby * plan.intervals;
  }
  kelbo::FactorList out;
  if (err) testing::internal::CaptureStderr();
  kelbo::distinct_degree_factor(*scope, f, out, kelbo::Progress{verbosity});
  if (err) *err = testing::internal::GetCapturedStderr();
  Groups r;
  for (const auto& e : out) r.emplace_back(e.count, support::to_naive(e.poly));

  if (n > 1 && !out.empty() && out.back().count > covered) {
    EXPECT_EQ(out.back().poly.get(), f.get()) << "the leftover must be the caller's block";
  } else if (n > 1) {
    EXPECT_EQ(support::to_naive(f), Poly{1}) << "every factor fell into an interval";
  } else {
    EXPECT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].poly.get(), f.get()) << "degree 0 or 1 comes back as f itself";
  }
  return r;
}

Poly x_to_the_p_minus_x(uint64_t p) {
  Poly f(p + 1, 0);
  f[p] = 1;
  f[1] = p - 1;
  return f;
}

TEST(DistinctDegree, HandDerivedGroups) {
  const Poly x{0, 1}, x1{1, 1};
  const Poly gf2_quadratic{1, 1, 1}, gf2_cubic{1, 1, 0, 1}, gf2_quartic{1, 1, 0, 0, 1},
      gf2_quintic{1, 0, 1, 0, 0, 1};
  const Poly gf5_quadratic{2, 0, 1}, gf5_cubic{1, 1, 0, 1};
  const struct {
    uint32_t p;
    std::vector<Poly> factors;
    Groups expected;
    const char* what;
  } rows[] = {
      {5, {}, {{1, {1}}}, "degree 0"},
      {5, {{3, 1}}, {{1, {3, 1}}}, "degree 1"},
      {5, {{1, 1}, {2, 1}}, {{1, {2, 3, 1}}}, "t = 1, two linear factors"},
      {5, {gf5_quadratic}, {{2, gf5_quadratic}}, "t = 1, irreducible quadratic as leftover"},
      {2, {gf2_cubic}, {{3, gf2_cubic}}, "t = 1, irreducible cubic as leftover"},
      {5, {{1, 1}, gf5_quadratic}, {{1, {1, 1}}, {2, gf5_quadratic}}, "t = 1, linear and quadratic"},
      {2, {gf2_quartic}, {{4, gf2_quartic}}, "t = 2, quartic found in the last interval"},
      {2, {gf2_quintic}, {{5, gf2_quintic}}, "t = 2, quintic as leftover"},
      {2, {x, x1, gf2_quadratic, gf2_cubic},
       {{1, {0, 1, 1}}, {2, gf2_quadratic}, {3, gf2_cubic}}, "degrees 1, 1, 2, 3 over GF(2)"},
      {5, {{1, 1}, {4, 1}, gf5_quadratic, gf5_cubic},
       {{1, {4, 0, 1}}, {2, gf5_quadratic}, {3, gf5_cubic}}, "degrees 1, 1, 2, 3 over GF(5)"},
  };
  for (const auto& r : rows) {
    for (const Poly& f : r.factors) ASSERT_TRUE(factorcheck::is_irreducible(f, r.p)) << r.what;
    EXPECT_EQ(distinct_degree_of<kelbo::Engine>(r.p, r.factors), r.expected) << r.what;
  }
}

// x^p - x is the product of all linear factors; x^p mod f = x makes every
// difference H_j - h_k zero, and the gcd with zero keeps the whole f.
TEST(DistinctDegree, XToThePMinusXIsOneLinearGroup) {
  for (uint32_t p : {2u, 3u, 5u, 7u, 101u}) {
    const Poly f = x_to_the_p_minus_x(p);
    support::EngineScope scope(p, p);
    kelbo::Polynomial block = support::block_of(f);
    kelbo::FactorList out;
    kelbo::distinct_degree_factor(*scope, block, out, kelbo::Progress{});
    ASSERT_EQ(out.size(), 1u) << "p=" << p;
    EXPECT_EQ(out[0].count, 1u);
    EXPECT_EQ(support::to_naive(out[0].poly), f) << "p=" << p;
  }
}

// Degrees n on both sides of every change of t = ceil_sqrt(n / 2), with
// factors of degree exactly t^2 (last interval) and t^2 + 1 (leftover).
TEST(DistinctDegree, IntervalBoundaries) {
  const struct {
    uint32_t p;
    std::vector<size_t> degrees;
  } rows[] = {
      {2, {1, 2}},          // n = 3, t = 1
      {3, {3}},             // n = 3, t = 1: cubic leftover
      {2, {1, 3}},          // n = 4, t = 2
      {3, {4}},             // n = 4, t = 2, degree t^2
      {2, {4, 5}},          // n = 9, t = 2: t^2 and t^2 + 1
      {3, {1, 3, 5}},       // n = 9
      {2, {1, 9}},          // n = 10, t = 3, degree t^2
      {3, {10}},            // n = 10, t = 3, degree t^2 + 1 alone
      {5, {9, 10}},         // n = 19, t = 3
      {2, {1, 2, 3, 4, 9}}, // n = 19
      {3, {4, 16}},         // n = 20, t = 4, degree t^2
      {2, {3, 17}},         // n = 20, t = 4, degree t^2 + 1
      {5, {16, 17}},        // n = 33, t = 4
      {101, {1, 1, 15, 16}},// n = 33
      {2, {9, 25}},         // n = 34, t = 5, degree t^2
      {3, {8, 26}},         // n = 34, t = 5, degree t^2 + 1
      {65521, {2, 6, 26}},  // n = 34
      {2147483647, {1, 16, 17}},
  };
  std::mt19937_64 rng(99);
  for (const auto& r : rows) {
    std::vector<Poly> taken;
    for (size_t d : r.degrees) known::fresh_irreducible(rng, r.p, d, taken);
    const Poly input = known::product(taken, r.p);
    const uint32_t n = static_cast<uint32_t>(input.size() - 1);
    EXPECT_EQ(distinct_degree_of<kelbo::Engine>(r.p, taken), grouped(taken, r.p)) << "p=" << r.p << " n=" << n;

    // The whole pipeline on the same input, made non-monic.
    support::EngineScope scope(r.p, n);
    const Poly scaled = naive::mul(input, Poly{r.p - 1}, r.p);
    kelbo::Factored out;
    scope.ws.rng.state = 5;
    kelbo::factor_polynomial(*scope, support::block_of(scaled).get(), out, kelbo::Progress{});
    EXPECT_TRUE(support::is_factorization(scaled, out, r.p)) << "n=" << n;
  }
}

// The number of monic irreducibles of degree d over GF(p), by Gauss's
// formula, capped where it no longer matters here.
uint64_t irreducible_count(uint64_t p, size_t d) {
  auto power = [p](size_t e) {
    uint64_t r = 1;
    for (size_t i = 0; i < e && r < (uint64_t{1} << 40); ++i) r *= p;
    return r;
  };
  if (power(d) >= (uint64_t{1} << 40)) return uint64_t{1} << 20;
  int64_t sum = 0;
  for (size_t e = 1; e <= d; ++e) {
    if (d % e) continue;
    int mu = 1;  // the Moebius function of e
    size_t m = e;
    for (size_t q = 2; q * q <= m; ++q) {
      if (m % q) continue;
      m /= q;
      if (m % q == 0) mu = 0;
      mu = -mu;
    }
    if (m > 1) mu = -mu;
    sum += mu * static_cast<int64_t>(power(d / e));
  }
  return static_cast<uint64_t>(sum) / d;
}

// Random degree patterns: several factors in one interval (found degree by
// degree), a single one (taken whole), the largest one last within the
// intervals or above them, and intervals after the last factor that need no
// computing.
TEST(DistinctDegree, RandomDegreePatterns) {
  std::mt19937_64 rng(123);
  for (uint32_t p : {2u, 3u, 101u, 65521u}) {
    for (int trial = 0; trial < 12; ++trial) {
      const size_t n = 20 + rng() % 60;
      std::vector<size_t> degrees;
      std::vector<uint64_t> used(n + 1, 0);
      for (size_t left = n; left > 0;) {
        size_t d = std::min(left, trial % 3 == 0 ? 1 + rng() % 4 : 1 + rng() % left);
        while (d <= left && used[d] == irreducible_count(p, d)) ++d;  // no more distinct ones
        if (d > left) break;
        ++used[d];
        degrees.push_back(d);
        left -= d;
      }
      std::vector<Poly> taken;
      for (size_t d : degrees) known::fresh_irreducible(rng, p, d, taken);
      const Poly input = known::product(taken, p);
      EXPECT_EQ(distinct_degree_of<kelbo::Engine>(p, taken), grouped(taken, p)) << "p=" << p << " trial " << trial;
    }
  }
}

// x^m - a over GF(101) for a primitive root a and m = 2^i 5^j: irreducible,
// since every prime of m divides the order of a, 100, and 4 divides 100.
Poly binomial_101(size_t m) {
  Poly f(m + 1, 0);
  f[m] = 1;
  f[0] = 101 - 2;  // -2; 2 is a primitive root modulo 101
  return f;
}

// Past the planning degree the intervals may be longer than square (l > t):
// factors at the ends of the first two intervals, a large one inside the
// intervals or above them (the leftover), against groups made from the
// factors; and the counters still count t baby steps and t intervals.
TEST(DistinctDegree, LongIntervals) {
  const uint32_t p = 101, n = 1300;
  const uint32_t t = intervals_for(n);
  for (const size_t large : {640u, 800u}) {
    SCOPED_TRACE("large factor of degree " + std::to_string(large));
    uint32_t l;
    {
      support::EngineScope scope(p, n);
      Poly model(n + 1, 1);
      kelbo::Polynomial f = support::block_of(model);
      const auto M = scope->modulus_build(f, 2 * n);
      l = kelbo::distinct_degree_plan(*scope, n, M).baby;
    }
    ASSERT_GT(l, t) << "GF(101) at degree 1300 should take longer intervals";
    std::mt19937_64 rng(large);
    std::vector<Poly> taken{binomial_101(large)};
    size_t left = n - large;
    for (const size_t d : {size_t{l}, size_t{l} + 1, 2 * size_t{l}, 2 * size_t{l} + 1}) {
      known::fresh_irreducible(rng, p, d, taken);
      left -= d;
    }
    while (left > 0) {
      const size_t d = std::min<size_t>(left, 1 + rng() % 12);
      known::fresh_irreducible(rng, p, d, taken);
      left -= d;
    }
    std::string err;
    EXPECT_EQ(distinct_degree_of<kelbo::Engine>(p, taken, 2, &err), grouped(taken, p));
    std::string counters;
    for (uint32_t i = 1; i <= t; ++i) {
      counters.append("[").append(std::to_string(i)).append("/").append(std::to_string(t)).append("] ");
    }
    std::string expected = "DD(1300) entering.\nDD [1/5] computing h...\n";
    expected.append(counters).append("\nDD [2/5] computing H...\n").append(counters);
    expected.append("\nDD [3/5] computing I...\nDD [4/5] computing F...\nDD [5/5] computing results...\n");
    EXPECT_EQ(err, expected);
  }
}

TEST(DistinctDegree, ProgressMessages) {
  const Poly gf2_quartic{1, 1, 0, 0, 1}, gf2_quintic{1, 0, 1, 0, 0, 1};
  const struct {
    int verbosity;
    std::vector<Poly> factors;
    const char* expected;
  } rows[] = {
      {2, {{1, 1}}, "DD(1) entering.\n"},
      {2, {{0, 1}, {1, 1}, {1, 1, 1}},
       "DD(4) entering.\n"
       "DD [1/5] computing h...\n[1/2] [2/2] \n"
       "DD [2/5] computing H...\n[1/2] [2/2] \n"
       "DD [3/5] computing I...\nDD [4/5] computing F...\nDD [5/5] computing results...\n"},
      {2, {{0, 1}, {1, 1, 1}},
       "DD(3) entering.\n"
       "DD [1/5] computing h...\n[1/1] [2/1] \n"
       "DD [2/5] computing H...\n[1/1] \n"
       "DD [3/5] computing I...\nDD [4/5] computing F...\nDD [5/5] computing results...\n"},
      {2, {{0, 1}, gf2_quartic, gf2_quintic},
       "DD(10) entering.\n"
       "DD [1/5] computing h...\n[1/3] [2/3] [3/3] \n"
       "DD [2/5] computing H...\n[1/3] [2/3] [3/3] \n"
       "DD [3/5] computing I...\nDD [4/5] computing F...\nDD [5/5] computing results...\n"},
      {1, {{0, 1}, gf2_quartic, gf2_quintic},
       "DD(10) entering.\n"
       "DD [1/5] computing h...\nDD [2/5] computing H...\n"
       "DD [3/5] computing I...\nDD [4/5] computing F...\nDD [5/5] computing results...\n"},
  };
  for (const auto& r : rows) {
    std::string err;
    distinct_degree_of<kelbo::Engine>(2, r.factors, r.verbosity, &err);
    EXPECT_EQ(err, r.expected);
  }
}

}  // namespace

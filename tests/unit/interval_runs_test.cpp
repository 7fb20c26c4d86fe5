// Interval products prod (H - h_k) modulo f by kept runs of factors against
// the plain form, a product modulo f for each factor: runs of several lengths
// with the last run full, shorter or of one factor; fields whose runs' sums
// take more transform primes than one product (2^31 - 1, and a prime where one
// wide prime is exact for a product but not for a sum of fifteen), a small
// one; the runs made on one thread and on several; each engine made for f's
// own degree, so that the arena is the tightest the estimate allows.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "engine/interval_runs.hpp"
#include "factor/factor_polynomial.hpp"
#include "engine/thread_pool.hpp"
#include "support/engines.hpp"
#include "support/factor_assert.hpp"

namespace {

using kelbo::Modulus;
using support::block_of;
using support::EngineScope;
using support::Polynomial;

// The plain interval product of H over the h_k.
Polynomial plain_product(kelbo::Engine& e, const Polynomial& H, const std::vector<Polynomial>& h, const Modulus& M) {
  const uint32_t n = M.g->deg;
  Polynomial I = e.poly_new(n), Q = e.poly_new(n);
  e.poly_set_constant(I.get(), 1);
  for (const Polynomial& hk : h) {
    e.poly_sub(Q.get(), H.get(), hk.get());
    e.poly_mulmod(I.get(), I.get(), Q.get(), M);
  }
  return I;
}

struct Case {
  uint32_t p, n, c, l;
  unsigned threads;
};

TEST(IntervalRunsTest, KeptRunsGiveThePlainProduct) {
  std::mt19937_64 rng(3001);
  const Case cases[] = {
      {65521, 2000, 2, 37, 1},       // eighteen runs and one of one factor
      {65521, 2000, 5, 37, 3},       // the last run of two
      {65521, 2000, 16, 37, 1},      // the longest runs, the last of five
      {65521, 2050, 16, 16, 1},      // one run, three coefficients of its sums wrap
      {2147483647, 2100, 16, 33, 3}, // 103 coefficients of its sums wrap, last run of one
      {2147483647, 2100, 7, 21, 1},  // runs that divide l
      {400009, 2000, 16, 40, 1},     // one wide prime per product, two for the sums
      {101, 2500, 4, 10, 1},
  };
  for (const Case& s : cases) {
    const std::string at = "p=" + std::to_string(s.p) + " n=" + std::to_string(s.n) + " c=" + std::to_string(s.c) +
                           " l=" + std::to_string(s.l) + " threads=" + std::to_string(s.threads);
    EngineScope scope(s.p, s.n);
    kelbo::Engine& e = *scope;
    kelbo::ThreadPool pool(s.threads);
    const Polynomial f = block_of(support::random_poly(rng, s.n, true));
    const Modulus M = e.modulus_build(f, 2 * s.n);
    std::vector<Polynomial> h;
    h.push_back(block_of({0, 1}));  // x, as the stage's h_0
    for (uint32_t k = 1; k < s.l; ++k)
      h.push_back(block_of(k == s.l / 2 ? support::random_poly(rng, 5) : support::random_reduced(rng, s.n)));
    if (s.threads > 1) {
      e.pool = &pool;
      e.helpers = s.threads - 1;
    }
    const kelbo::IntervalRuns K = e.interval_runs_build(h, s.l, M, s.c);
    e.pool = nullptr;
    e.helpers = 0;
    ASSERT_EQ(K.run, s.c) << at;
    ASSERT_EQ(K.degrees.size(), s.l) << at;
    for (const naive::Poly& hc :
         {support::random_reduced(rng, s.n), support::random_poly(rng, s.n / 3), naive::Poly{}}) {
      const Polynomial H = block_of(hc, s.n);
      Polynomial got = e.poly_new(s.n);
      e.interval_product_kept(got.get(), H.get(), K, M);
      EXPECT_TRUE(support::holds(got, support::to_naive(plain_product(e, H, h, M)))) << at << " deg H " << hc.size();
    }
    EXPECT_EQ(e.ws.arena.top, 0u) << at;
  }
}

// The stage's way in: runs where the cost model says they pay, none below
// the degree they start at, and the h_k left as they were.
TEST(IntervalRunsTest, PreparedWhereTheyPay) {
  std::mt19937_64 rng(3002);
  for (const uint32_t n : {699u, 700u}) {
    EngineScope scope(65521, n);
    kelbo::Engine& e = *scope;
    const Polynomial f = block_of(support::random_poly(rng, n, true));
    const Modulus M = e.modulus_build(f, 2 * n);
    std::vector<Polynomial> h;
    for (uint32_t k = 0; k < 40; ++k) h.push_back(block_of(support::random_reduced(rng, n)));
    const kelbo::IntervalRuns K = e.interval_factors_prepare(h, 40, M, 25);
    EXPECT_EQ(h.size(), 40u);
    if (n < 700) {
      EXPECT_EQ(K.run, 0u);
      continue;
    }
    ASSERT_GT(K.run, 1u);
    const Polynomial H = block_of(support::random_reduced(rng, n), n);
    Polynomial got = e.poly_new(n);
    e.interval_product_kept(got.get(), H.get(), K, M);
    EXPECT_TRUE(support::holds(got, support::to_naive(plain_product(e, H, h, M)))) << "run of " << K.run;
    EXPECT_EQ(e.ws.arena.top, 0u);
  }
}

// A view told to leave the runs out (where the process's memory does not
// allow them) keeps none, prices interval products factor by factor, and
// factors within the smaller arena it reserves: the same factors as a view
// with the runs, whose product is the input.
TEST(IntervalRunsTest, NoneOnAViewWithoutThem) {
  std::mt19937_64 rng(3003);
  const uint32_t p = 65521, n = 1500;
  support::use_prime(p);
  const auto ctx = kelbo::context_build(p, n, kelbo::cpu_probe());
  kelbo::Workspace ws;
  kelbo::ViewShare share;
  share.interval_runs = false;
  kelbo::Engine e(*ctx, ws, n, share);
  const naive::Poly input = support::random_poly(rng, n, true);
  const Polynomial f = block_of(input);
  const Modulus M = e.modulus_build(f, 2 * n);
  std::vector<Polynomial> h;
  for (uint32_t k = 0; k < 40; ++k) h.push_back(block_of(support::random_reduced(rng, n)));
  EXPECT_EQ(e.interval_factors_prepare(h, 40, M, 25).run, 0u);
  EXPECT_EQ(e.interval_product_cost(40, M, 25), 40.0);
  kelbo::Workspace ws2;  // before the results: their blocks go back to the workspaces' pools
  kelbo::Factored without, with;
  ws.rng.state = 7;
  kelbo::factor_polynomial(e, f.get(), without, kelbo::Progress{});
  {
    ws2.rng.state = 7;
    kelbo::Engine runs(*ctx, ws2, n);
    kelbo::factor_polynomial(runs, f.get(), with, kelbo::Progress{});
  }
  const std::vector<factorcheck::Factor> a = support::factors_of(without), b = support::factors_of(with);
  ASSERT_EQ(a.size(), b.size());
  naive::Poly product{1};
  for (std::size_t i = 0; i < a.size(); ++i) {
    EXPECT_EQ(a[i].poly, b[i].poly) << "factor " << i;
    EXPECT_EQ(a[i].count, b[i].count) << "factor " << i;
    for (uint32_t k = 0; k < a[i].count; ++k) product = naive::mul(product, a[i].poly, p);
  }
  EXPECT_EQ(product, input);
}

}  // namespace

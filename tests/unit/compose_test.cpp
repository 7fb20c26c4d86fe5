// Modular composition g(h) mod f through a table of ceil_sqrt(deg f) baby
// steps against Horner evaluation with a reduction after every step: the
// degrees of f where the baby-step count changes, special g and h, and
// results in the block of g or h.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>

#include "support/engines.hpp"

namespace {

using kelbo::Modulus;
using support::block_of;
using support::holds;
using support::Polynomial;
using support::recorded;
using support::EngineScope;

// result := g(h) mod f through a table of ceil_sqrt(deg f) baby steps.
void compose_mod(kelbo::Engine& e, kelbo::PolyBlock* result, const kelbo::PolyBlock* g, const kelbo::PolyBlock* h,
                 const Modulus& M) {
  const Polynomial H = kelbo::poly_clone(h);
  const kelbo::CompositionTable T = e.comp_table_build(H, M, kelbo::ceil_sqrt(M.g->deg));
  e.poly_compose_table(result, g, T, M);
}

// g(h) mod f by E into a separate result of exactly max(deg f, 1) slots, into
// g's block and into h's block; g and h are unchanged by the separate one.
template <class E>
::testing::AssertionResult composes_to(E& e, const naive::Poly& g, const naive::Poly& h, const Modulus& M,
                                       const naive::Poly& want) {
  const std::size_t room = std::max<std::size_t>(M.g.deg(), 1);
  Polynomial G = block_of(g, room), H = block_of(h, room), R = block_of({}, room);
  compose_mod(e, R.get(), G.get(), H.get(), M);
  if (auto r = holds(R, want); !r) return r << " for g = " << support::show(g) << ", h = " << support::show(h);
  if (recorded(G.get()) != (g.empty() ? naive::Poly{0} : g) || recorded(H.get()) != (h.empty() ? naive::Poly{0} : h))
    return ::testing::AssertionFailure() << "an operand changed";
  compose_mod(e, G.get(), G.get(), H.get(), M);
  if (auto r = holds(G, want); !r) return r << " into g's block";
  G = block_of(g, room);
  compose_mod(e, H.get(), G.get(), H.get(), M);
  if (auto r = holds(H, want); !r) return r << " into h's block";
  return ::testing::AssertionSuccess();
}

TEST(ComposeTest, DivisorOfDegreeZeroGivesZero) {
  EngineScope scope(7, 3);
  // No Modulus of a constant is ever built; the composition only reads its degree.
  const Modulus M{block_of({3}), kelbo::poly_new(0), 0, {}, {}};
  Polynomial g = block_of({4}), h = block_of({5}), result = block_of({6});
  compose_mod(*scope, result.get(), g.get(), h.get(), M);
  EXPECT_TRUE(holds(result, {}));
}

TEST(ComposeTest, SmallDivisorsAndSpecialOperands) {
  std::mt19937_64 rng(20);
  for (uint32_t p : support::test_primes()) {
    SCOPED_TRACE("p = " + std::to_string(p));
    EngineScope scope(p, 10);
    for (std::size_t n : {1, 2, 3, 4, 5, 9, 10}) {
      SCOPED_TRACE("deg f = " + std::to_string(n));
      const naive::Poly fc = support::random_poly(rng, n, true);
      Polynomial f = block_of(fc);
      const Modulus M = scope->modulus_build(f, static_cast<uint32_t>(2 * n));
      const naive::Poly g = support::random_poly(rng, n - 1), h = support::random_reduced(rng, n);
      ASSERT_TRUE(composes_to(*scope, g, h, M, naive::compose_mod(g, h, fc, p)));
      ASSERT_TRUE(composes_to(*scope, {}, h, M, {}));                 // g = 0
      ASSERT_TRUE(composes_to(*scope, g, {}, M, {g[0]}));             // h = 0 leaves g_0
      ASSERT_TRUE(composes_to(*scope, {g[0]}, h, M, {g[0]}));         // a constant g
      if (n >= 2) {
        ASSERT_TRUE(composes_to(*scope, g, {0, 1}, M, g));  // h = x leaves g
      }
    }
  }
}

// With m = ceil_sqrt(deg f) groups of m coefficients, every g of degree below
// m^2 composes correctly, reduced or not: for deg f = 2 that is up to degree 3.
TEST(ComposeTest, UnreducedOuterPolynomialBelowTheSquareOfTheStepCount) {
  std::mt19937_64 rng(21);
  for (uint32_t p : support::test_primes()) {
    EngineScope scope(p, 10);
    for (auto [n, gdeg] : {std::pair<std::size_t, std::size_t>{2, 2}, {2, 3}, {5, 8}, {10, 15}}) {
      const naive::Poly fc = support::random_poly(rng, n, true);
      Polynomial f = block_of(fc);
      const Modulus M = scope->modulus_build(f, static_cast<uint32_t>(2 * n));
      const naive::Poly g = support::random_poly(rng, gdeg), h = support::random_reduced(rng, n);
      Polynomial G = block_of(g), H = block_of(h, n), R = block_of({}, n);
      compose_mod(*scope, R.get(), G.get(), H.get(), M);
      EXPECT_TRUE(holds(R, naive::compose_mod(g, h, fc, p))) << "p = " << p << ", deg f = " << n << ", deg g = " << gdeg;
    }
  }
}

TEST(ComposeTest, EveryDivisorDegreeUpTo40) {
  std::mt19937_64 rng(22);
  for (uint32_t p : support::test_primes()) {
    SCOPED_TRACE("p = " + std::to_string(p));
    for (std::size_t n = 1; n <= 40; ++n) {
      SCOPED_TRACE("deg f = " + std::to_string(n));
      EngineScope scope(p, static_cast<uint32_t>(n));
      const naive::Poly fc = support::random_poly(rng, n, n % 4 != 0);
      Polynomial f = block_of(fc);
      const Modulus M = scope->modulus_build(f, static_cast<uint32_t>(2 * n));
      for (int k = 0; k < 2; ++k) {
        const naive::Poly g = support::random_reduced(rng, n), h = support::random_reduced(rng, n);
        ASSERT_TRUE(composes_to(*scope, g, h, M, naive::compose_mod(g, h, fc, p)));
      }
    }
  }
}

TEST(ComposeTest, LargeDivisorAndAWorkspaceLargerThanIt) {
  std::mt19937_64 rng(23);
  const auto primes = support::test_primes();
  for (uint32_t p : primes) {
    SCOPED_TRACE("p = " + std::to_string(p));
    EngineScope scope(p, 500);
    // the reference costs deg f cubed: degree 500 over the widest field only
    const std::size_t large = p == primes.back() ? 500 : 200;
    for (std::size_t n : {large, std::size_t{10}}) {
      SCOPED_TRACE("deg f = " + std::to_string(n));
      const naive::Poly fc = support::random_poly(rng, n, true);
      Polynomial f = block_of(fc);
      const Modulus M = scope->modulus_build(f, static_cast<uint32_t>(2 * n));
      const naive::Poly g = support::random_poly(rng, n - 1), h = support::random_poly(rng, n - 1);
      ASSERT_TRUE(composes_to(*scope, g, h, M, naive::compose_mod(g, h, fc, p)));
    }
  }
}

// A composition whose result is its own inner polynomial, h := h(h), as the
// trace doubling has it: the table is built from h before h is overwritten.
TEST(ComposeTest, InnerPolynomialComposedWithItself) {
  std::mt19937_64 rng(24);
  const uint32_t p = support::test_primes().back();
  EngineScope scope(p, 30);
  const naive::Poly fc = support::random_poly(rng, 30, true);
  Polynomial f = block_of(fc);
  const Modulus M = scope->modulus_build(f, 60);
  const naive::Poly h = support::random_reduced(rng, 30);
  Polynomial H = block_of(h, 30);
  compose_mod(*scope, H.get(), H.get(), H.get(), M);
  EXPECT_TRUE(holds(H, naive::compose_mod(h, h, fc, p)));
}

}  // namespace

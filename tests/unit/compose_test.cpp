// Modular composition g(h) mod f of both engines against Horner evaluation
// with a reduction after every step: the degrees of f where the baby-step
// count changes, special g and h, and results in the block of g or h.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>

#include "support/engines.hpp"

namespace {

using kelbo::CompositionRequest;
using kelbo::Modulus;
using support::block_of;
using support::holds;
using support::Polynomial;
using support::recorded;
using support::EngineScope;

template <class E>
class ComposeTest : public ::testing::Test {};
TYPED_TEST_SUITE(ComposeTest, support::Engines, support::EngineName);

// g(h) mod f by E into a separate result of exactly max(deg f, 1) slots, into
// g's block and into h's block; g and h are unchanged by the separate one.
template <class E>
::testing::AssertionResult composes_to(E& e, const naive::Poly& g, const naive::Poly& h, const Modulus& M,
                                       const naive::Poly& want) {
  const std::size_t room = std::max<std::size_t>(M.g.deg(), 1);
  Polynomial G = block_of(g, room), H = block_of(h, room), R = block_of({}, room);
  e.poly_compose_mod(R.get(), G.get(), H.get(), M);
  if (auto r = holds(R, want); !r) return r << " for g = " << support::show(g) << ", h = " << support::show(h);
  if (recorded(G.get()) != (g.empty() ? naive::Poly{0} : g) || recorded(H.get()) != (h.empty() ? naive::Poly{0} : h))
    return ::testing::AssertionFailure() << "an operand changed";
  e.poly_compose_mod(G.get(), G.get(), H.get(), M);
  if (auto r = holds(G, want); !r) return r << " into g's block";
  G = block_of(g, room);
  e.poly_compose_mod(H.get(), G.get(), H.get(), M);
  if (auto r = holds(H, want); !r) return r << " into h's block";
  return ::testing::AssertionSuccess();
}

TYPED_TEST(ComposeTest, DivisorOfDegreeZeroGivesZero) {
  using E = TypeParam;
  EngineScope<E> scope(7, 3);
  ASSERT_TRUE(scope.ok());
  // No Modulus of a constant is ever built; the composition only reads its degree.
  const Modulus M{block_of({3}), kelbo::poly_new(0), 0, {}, {}, 0, 0, 0, 0};
  Polynomial g = block_of({4}), h = block_of({5}), result = block_of({6});
  scope->poly_compose_mod(result.get(), g.get(), h.get(), M);
  EXPECT_TRUE(holds(result, {}));
}

TYPED_TEST(ComposeTest, SmallDivisorsAndSpecialOperands) {
  using E = TypeParam;
  std::mt19937_64 rng(20);
  for (uint32_t p : support::test_primes<E>(10)) {
    SCOPED_TRACE("p = " + std::to_string(p));
    EngineScope<E> scope(p, 10);
    ASSERT_TRUE(scope.ok());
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
TYPED_TEST(ComposeTest, UnreducedOuterPolynomialBelowTheSquareOfTheStepCount) {
  using E = TypeParam;
  std::mt19937_64 rng(21);
  for (uint32_t p : support::test_primes<E>(10)) {
    EngineScope<E> scope(p, 10);
    ASSERT_TRUE(scope.ok());
    for (auto [n, gdeg] : {std::pair<std::size_t, std::size_t>{2, 2}, {2, 3}, {5, 8}, {10, 15}}) {
      const naive::Poly fc = support::random_poly(rng, n, true);
      Polynomial f = block_of(fc);
      const Modulus M = scope->modulus_build(f, static_cast<uint32_t>(2 * n));
      const naive::Poly g = support::random_poly(rng, gdeg), h = support::random_reduced(rng, n);
      Polynomial G = block_of(g), H = block_of(h, n), R = block_of({}, n);
      scope->poly_compose_mod(R.get(), G.get(), H.get(), M);
      EXPECT_TRUE(holds(R, naive::compose_mod(g, h, fc, p))) << "p = " << p << ", deg f = " << n << ", deg g = " << gdeg;
    }
  }
}

TYPED_TEST(ComposeTest, EveryDivisorDegreeUpTo40) {
  using E = TypeParam;
  std::mt19937_64 rng(22);
  for (uint32_t p : support::test_primes<E>(40)) {
    SCOPED_TRACE("p = " + std::to_string(p));
    for (std::size_t n = 1; n <= 40; ++n) {
      SCOPED_TRACE("deg f = " + std::to_string(n));
      EngineScope<E> scope(p, static_cast<uint32_t>(n));
      ASSERT_TRUE(scope.ok());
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

TYPED_TEST(ComposeTest, LargeDivisorAndAWorkspaceLargerThanIt) {
  using E = TypeParam;
  std::mt19937_64 rng(23);
  const auto primes = support::test_primes<E>(500);
  for (uint32_t p : primes) {
    SCOPED_TRACE("p = " + std::to_string(p));
    EngineScope<E> scope(p, 500);
    ASSERT_TRUE(scope.ok());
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

// The stages reach the composition through a request, also with the result
// being the request's own g or h.
TYPED_TEST(ComposeTest, AssignedThroughARequest) {
  using E = TypeParam;
  std::mt19937_64 rng(24);
  const uint32_t p = support::test_primes<E>(30).back();
  EngineScope<E> scope(p, 30);
  ASSERT_TRUE(scope.ok());
  const naive::Poly fc = support::random_poly(rng, 30, true);
  Polynomial f = block_of(fc);
  const Modulus M = scope->modulus_build(f, 60);
  const naive::Poly g = support::random_reduced(rng, 30), h = support::random_reduced(rng, 30);
  const naive::Poly want = naive::compose_mod(g, h, fc, p);
  Polynomial G = block_of(g, 30), H = block_of(h, 30), R = block_of({}, 30);
  scope->assign_composition(R, CompositionRequest{G, H, M});
  EXPECT_TRUE(holds(R, want));
  scope->assign_composition(H, CompositionRequest{G, H, M});  // h := g(h)
  EXPECT_TRUE(holds(H, want));
  H = block_of(h, 30);
  // y := y(y), as the trace doubling does
  scope->assign_composition(H, CompositionRequest{H, H, M});
  EXPECT_TRUE(holds(H, naive::compose_mod(h, h, fc, p)));
}

}  // namespace

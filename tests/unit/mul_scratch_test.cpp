// The arena each engine reserves for a maximum degree D suffices for every
// product of operands of degree at most D: a take beyond it aborts in every
// build, and with room checks (Debug) so does a destination overrun. Every
// build checks the product and that the arena is back at its start.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>

#include "support/engines.hpp"

namespace {

using support::block_of;
using support::holds;
using support::is_karatsuba;
using support::Polynomial;
using support::EngineScope;

template <class E>
class MulScratchTest : public ::testing::Test {};
TYPED_TEST_SUITE(MulScratchTest, support::Engines, support::EngineName);

// The largest field each engine takes for degrees up to `top`.
template <class E>
uint32_t widest_prime(uint32_t top) {
  return is_karatsuba<E> ? support::kMaxPrime : support::largest_fft_prime(top);
}

// a * b into a destination of exactly the product's room, with the workspace
// made for exactly the larger degree.
template <class E>
::testing::AssertionResult product_in_scratch(E& e, const naive::Poly& a, const naive::Poly& b) {
  Polynomial A = block_of(a), B = block_of(b);
  Polynomial dest = block_of({}, a.size() + b.size() - 1);
  e.poly_mul(dest.get(), A.get(), B.get());
  if (auto r = holds(dest, naive::mul(a, b, support::current_prime)); !r)
    return r << " at degrees " << a.size() - 1 << ", " << b.size() - 1;
  if (e.ws.arena.top != 0) return ::testing::AssertionFailure() << "arena top left at " << e.ws.arena.top;
  return ::testing::AssertionSuccess();
}

TYPED_TEST(MulScratchTest, EveryDegreePairUpTo150WithTheWorkspaceOfItsLargerDegree) {
  using E = TypeParam;
  constexpr uint32_t top = 150;
  const uint32_t p = widest_prime<E>(top);
  std::mt19937_64 rng(8);
  for (uint32_t D = 0; D <= top; ++D) {
    EngineScope<E> scope(p, D);
    ASSERT_TRUE(scope.ok()) << "D = " << D;
    const naive::Poly big = support::random_poly(rng, D);
    for (uint32_t d = 0; d <= D; ++d) {
      const naive::Poly small = support::random_poly(rng, d);
      ASSERT_TRUE(product_in_scratch(*scope, big, small));
      ASSERT_TRUE(product_in_scratch(*scope, small, big));
    }
  }
}

TYPED_TEST(MulScratchTest, RandomPairsUpTo3000WithTheWorkspaceOfTheirLargerDegree) {
  using E = TypeParam;
  constexpr uint32_t top = 3000;
  const uint32_t p = widest_prime<E>(top);
  std::mt19937_64 rng(9);
  for (int k = 0; k < 60; ++k) {
    // the larger degree anywhere up to 3000, the smaller one anywhere below it
    const uint32_t D = k == 0 ? top : support::random_degree(rng, 151, top);
    const uint32_t d = k < 2 ? D : k < 4 ? 0 : support::random_degree(rng, 0, D);
    EngineScope<E> scope(p, D);
    ASSERT_TRUE(scope.ok()) << "D = " << D;
    ASSERT_TRUE(product_in_scratch(*scope, support::random_poly(rng, D), support::random_poly(rng, d)));
    ASSERT_TRUE(product_in_scratch(*scope, support::random_poly(rng, d), support::random_poly(rng, D)));
  }
}

// Degrees of the form 2^k - 1, 2^k and 2^k + 1 put the split points and the
// transform sizes at their edges.
TYPED_TEST(MulScratchTest, DegreesAtPowersOfTwo) {
  using E = TypeParam;
  constexpr uint32_t top = 2049;
  const uint32_t p = widest_prime<E>(top);
  std::mt19937_64 rng(10);
  for (uint32_t k = 2; (uint32_t{1} << k) + 1 <= top; ++k) {
    for (uint32_t D : {(uint32_t{1} << k) - 1, uint32_t{1} << k, (uint32_t{1} << k) + 1}) {
      EngineScope<E> scope(p, D);
      ASSERT_TRUE(scope.ok()) << "D = " << D;
      for (uint32_t d : {D, D - 1, D / 2, D / 2 + 1, 1u, 0u}) {
        ASSERT_TRUE(product_in_scratch(*scope, support::random_poly(rng, D), support::random_poly(rng, d)));
        ASSERT_TRUE(product_in_scratch(*scope, support::random_poly(rng, d), support::random_poly(rng, D)));
      }
    }
  }
}

}  // namespace

// The arena the engine reserves for a maximum degree D suffices for every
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
using support::Polynomial;
using support::EngineScope;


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

TEST(MulScratchTest, EveryDegreePairUpTo150WithTheWorkspaceOfItsLargerDegree) {
  constexpr uint32_t top = 150;
  const uint32_t p = support::kMaxPrime;
  std::mt19937_64 rng(8);
  for (uint32_t D = 0; D <= top; ++D) {
    EngineScope scope(p, D);
    const naive::Poly big = support::random_poly(rng, D);
    for (uint32_t d = 0; d <= D; ++d) {
      const naive::Poly small = support::random_poly(rng, d);
      ASSERT_TRUE(product_in_scratch(*scope, big, small));
      ASSERT_TRUE(product_in_scratch(*scope, small, big));
    }
  }
}

TEST(MulScratchTest, RandomPairsUpTo3000WithTheWorkspaceOfTheirLargerDegree) {
  constexpr uint32_t top = 3000;
  const uint32_t p = support::kMaxPrime;
  std::mt19937_64 rng(9);
  for (int k = 0; k < 60; ++k) {
    // the larger degree anywhere up to 3000, the smaller one anywhere below it
    const uint32_t D = k == 0 ? top : support::random_degree(rng, 151, top);
    const uint32_t d = k < 2 ? D : k < 4 ? 0 : support::random_degree(rng, 0, D);
    EngineScope scope(p, D);
    ASSERT_TRUE(product_in_scratch(*scope, support::random_poly(rng, D), support::random_poly(rng, d)));
    ASSERT_TRUE(product_in_scratch(*scope, support::random_poly(rng, d), support::random_poly(rng, D)));
  }
}

// Degrees of the form 2^k - 1, 2^k and 2^k + 1 put the split points and the
// transform sizes at their edges.
TEST(MulScratchTest, DegreesAtPowersOfTwo) {
  constexpr uint32_t top = 2049;
  const uint32_t p = support::kMaxPrime;
  std::mt19937_64 rng(10);
  for (uint32_t k = 2; (uint32_t{1} << k) + 1 <= top; ++k) {
    for (uint32_t D : {(uint32_t{1} << k) - 1, uint32_t{1} << k, (uint32_t{1} << k) + 1}) {
      EngineScope scope(p, D);
      for (uint32_t d : {D, D - 1, D / 2, D / 2 + 1, 1u, 0u}) {
        ASSERT_TRUE(product_in_scratch(*scope, support::random_poly(rng, D), support::random_poly(rng, d)));
        ASSERT_TRUE(product_in_scratch(*scope, support::random_poly(rng, d), support::random_poly(rng, D)));
      }
    }
  }
}

}  // namespace

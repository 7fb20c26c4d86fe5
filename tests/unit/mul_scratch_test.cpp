// The scratch each engine reserves for a maximum degree D suffices for every
// product of operands of degree at most D. Built with room checks (Debug), a
// product that overruns a destination, the Karatsuba stack or the transform
// size aborts; every build checks the product and that the stack is back at
// its start.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>

#include "engine_support.hpp"

namespace {

using unit::block_of;
using unit::holds;
using unit::is_karatsuba;
using unit::Polynomial;
using unit::WorkspaceScope;

template <class E>
class MulScratchTest : public ::testing::Test {};
TYPED_TEST_SUITE(MulScratchTest, unit::Engines, unit::EngineName);

// The largest field each engine takes for degrees up to `top`.
template <class E>
uint32_t widest_prime(uint32_t top) {
  return is_karatsuba<E> ? unit::kMaxPrime : unit::largest_fft_prime(top);
}

// a * b into product_scratch, the destination the workspace provides for
// operands of degree up to D, with the workspace made for exactly D.
template <class E>
::testing::AssertionResult product_in_scratch(const naive::Poly& a, const naive::Poly& b) {
  Polynomial A = block_of(a), B = block_of(b);
  E::poly_mul(E::ws.product_scratch, A.get(), B.get());
  if (auto r = holds(E::ws.product_scratch, naive::mul(a, b, kelbo::field_prime)); !r)
    return r << " at degrees " << a.size() - 1 << ", " << b.size() - 1;
  if constexpr (is_karatsuba<E>) {
    if (E::ws.mul.top != 0) return ::testing::AssertionFailure() << "scratch top left at " << E::ws.mul.top;
  }
  return ::testing::AssertionSuccess();
}

TYPED_TEST(MulScratchTest, EveryDegreePairUpTo150WithTheWorkspaceOfItsLargerDegree) {
  using E = TypeParam;
  constexpr uint32_t top = 150;
  const uint32_t p = widest_prime<E>(top);
  std::mt19937_64 rng(8);
  kelbo::field_set_prime(p);
  for (uint32_t D = 0; D <= top; ++D) {
    WorkspaceScope<E> scope(p, D);
    ASSERT_TRUE(scope.ok()) << "D = " << D;
    const naive::Poly big = unit::random_poly(rng, D);
    for (uint32_t d = 0; d <= D; ++d) {
      const naive::Poly small = unit::random_poly(rng, d);
      ASSERT_TRUE(product_in_scratch<E>(big, small));
      ASSERT_TRUE(product_in_scratch<E>(small, big));
    }
  }
}

TYPED_TEST(MulScratchTest, RandomPairsUpTo3000WithTheWorkspaceOfTheirLargerDegree) {
  using E = TypeParam;
  constexpr uint32_t top = 3000;
  const uint32_t p = widest_prime<E>(top);
  std::mt19937_64 rng(9);
  kelbo::field_set_prime(p);
  for (int k = 0; k < 60; ++k) {
    // the larger degree anywhere up to 3000, the smaller one anywhere below it
    const uint32_t D = k == 0 ? top : unit::random_degree(rng, 151, top);
    const uint32_t d = k < 2 ? D : k < 4 ? 0 : unit::random_degree(rng, 0, D);
    WorkspaceScope<E> scope(p, D);
    ASSERT_TRUE(scope.ok()) << "D = " << D;
    ASSERT_TRUE(product_in_scratch<E>(unit::random_poly(rng, D), unit::random_poly(rng, d)));
    ASSERT_TRUE(product_in_scratch<E>(unit::random_poly(rng, d), unit::random_poly(rng, D)));
  }
}

// Degrees of the form 2^k - 1, 2^k and 2^k + 1 put the split points and the
// transform sizes at their edges.
TYPED_TEST(MulScratchTest, DegreesAtPowersOfTwo) {
  using E = TypeParam;
  constexpr uint32_t top = 2049;
  const uint32_t p = widest_prime<E>(top);
  std::mt19937_64 rng(10);
  kelbo::field_set_prime(p);
  for (uint32_t k = 2; (uint32_t{1} << k) + 1 <= top; ++k) {
    for (uint32_t D : {(uint32_t{1} << k) - 1, uint32_t{1} << k, (uint32_t{1} << k) + 1}) {
      WorkspaceScope<E> scope(p, D);
      ASSERT_TRUE(scope.ok()) << "D = " << D;
      for (uint32_t d : {D, D - 1, D / 2, D / 2 + 1, 1u, 0u}) {
        ASSERT_TRUE(product_in_scratch<E>(unit::random_poly(rng, D), unit::random_poly(rng, d)));
        ASSERT_TRUE(product_in_scratch<E>(unit::random_poly(rng, d), unit::random_poly(rng, D)));
      }
    }
  }
}

}  // namespace

// Products against the schoolbook product: every case of the
// small-degree kernel, the cut-over around it, untrimmed operands, and random
// products up to degree 3000. The operands stay untouched and the scratch
// arena is back at its start after every product.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "support/engines.hpp"

namespace {

using support::block_of;
using support::holds;
using support::PolyBlock;
using support::Polynomial;
using support::recorded;
using support::EngineScope;


std::size_t trimmed_degree(const naive::Poly& a) {
  naive::Poly t = a;
  naive::trim(t);
  return t.empty() ? 0 : t.size() - 1;
}

constexpr std::size_t kStale = 3;  // slots above an operand's degree

// a * b by engine e into a separate destination of exactly the room it needs,
// da + db + 1 (a single slot when an operand is zero), from operand blocks
// with stale slots above their degree; a and b may be untrimmed, and
// same_block squares a through one block. Checks the product against the
// schoolbook one, the operands for being untouched, and the arena top.
template <class E>
::testing::AssertionResult product_matches(E& e, const naive::Poly& a, const naive::Poly& b, bool same_block = false) {
  const uint32_t p = support::current_prime;
  naive::Poly ta = a, tb = same_block ? a : b;
  naive::trim(ta);
  naive::trim(tb);
  const naive::Poly want = naive::mul(ta, tb, p);
  const std::size_t da = trimmed_degree(a), db = trimmed_degree(same_block ? a : b);
  const std::size_t room = (ta.empty() || tb.empty()) ? 1 : da + db + 1;

  Polynomial A = block_of(a, a.size() + kStale);
  Polynomial B = same_block ? A : block_of(b, b.size() + kStale);
  const naive::Poly before_a = recorded(A.get()), before_b = recorded(B.get());
  const std::vector<uint32_t> slots_a(A->coeffs(), A->coeffs() + a.size() + kStale);
  const std::vector<uint32_t> slots_b(B->coeffs(), B->coeffs() + (same_block ? a : b).size() + kStale);
  Polynomial dest = block_of(naive::Poly(room, p - 1));

  e.poly_mul(dest.get(), A.get(), B.get());

  if (auto r = holds(dest, want); !r) return r << " for " << support::show(a) << " * " << support::show(b);
  if (recorded(A.get()) != before_a || recorded(B.get()) != before_b)
    return ::testing::AssertionFailure() << "an operand's recorded degree changed";
  if (!std::equal(slots_a.begin(), slots_a.end(), A->coeffs()) ||
      !std::equal(slots_b.begin(), slots_b.end(), B->coeffs()))
    return ::testing::AssertionFailure() << "an operand's slots changed";
  if (e.ws.arena.top != 0) return ::testing::AssertionFailure() << "arena top left at " << e.ws.arena.top;
  return ::testing::AssertionSuccess();
}

naive::Poly all_top(std::size_t d) { return naive::Poly(d + 1, support::current_prime - 1); }

TEST(MulTest, EveryKernelCaseInBothOrders) {
  std::mt19937_64 rng(1);
  for (uint32_t p : support::test_primes()) {
    SCOPED_TRACE("p = " + std::to_string(p));
    EngineScope scope(p, 11);
    for (std::size_t s = 0; s <= 5; ++s) {
      for (std::size_t l = s; l <= 11; ++l) {
        SCOPED_TRACE("degrees " + std::to_string(s) + ", " + std::to_string(l));
        for (int k = 0; k < 3; ++k) {
          const naive::Poly a = support::random_poly(rng, s), b = support::random_poly(rng, l);
          ASSERT_TRUE(product_matches(*scope, a, b));
          ASSERT_TRUE(product_matches(*scope, b, a));
        }
        // every coefficient p - 1: the largest sums a column can collect
        ASSERT_TRUE(product_matches(*scope, all_top(s), all_top(l)));
        ASSERT_TRUE(product_matches(*scope, all_top(l), all_top(s)));
      }
    }
  }
}

TEST(MulTest, SmallHandDerivedProducts) {
  struct Row {
    uint32_t p;
    naive::Poly a, b, product;
  };
  const Row rows[] = {
      {3, {1, 1}, {1, 1}, {1, 2, 1}},
      {2, {1, 1}, {1, 1}, {1, 0, 1}},
      {2, {1, 1, 1}, {1, 1}, {1, 0, 0, 1}},      // (x^2 + x + 1)(x + 1) = x^3 + 1
      {5, {4, 0, 1}, {1, 0, 1}, {4, 0, 0, 0, 1}},  // (x^2 - 1)(x^2 + 1) = x^4 - 1
      {7, {3}, {5}, {1}},
      {101, {100, 100}, {100, 1}, {1, 0, 100}},  // -(x + 1)(x - 1) = 1 - x^2
  };
  for (const Row& r : rows) {
    EngineScope scope(r.p, 2);
    Polynomial a = block_of(r.a), b = block_of(r.b), dest = support::block_of({}, 5);
    scope->poly_mul(dest.get(), a.get(), b.get());
    EXPECT_TRUE(holds(dest, r.product)) << "over GF(" << r.p << ")";
  }
}

// The pairs on both sides of the kernel's limits, and unbalanced ones whose
// split follows the larger degree.
TEST(MulTest, DegreesAroundTheKernelLimits) {
  const std::pair<std::size_t, std::size_t> pairs[] = {
      {11, 5}, {5, 11}, {0, 11}, {11, 0}, {6, 6}, {11, 6}, {6, 11}, {12, 0}, {0, 12}, {12, 5}, {12, 12},
      {11, 11}, {13, 1}, {20, 0}, {0, 20}, {23, 2}, {24, 24}, {39, 40}, {40, 40}, {41, 39}, {80, 1}, {81, 81}};
  std::mt19937_64 rng(2);
  for (uint32_t p : support::test_primes()) {
    SCOPED_TRACE("p = " + std::to_string(p));
    EngineScope scope(p, 81);
    for (auto [da, db] : pairs) {
      SCOPED_TRACE("degrees " + std::to_string(da) + ", " + std::to_string(db));
      for (int k = 0; k < 3; ++k) ASSERT_TRUE(product_matches(*scope, support::random_poly(rng, da), support::random_poly(rng, db)));
      ASSERT_TRUE(product_matches(*scope, all_top(da), all_top(db)));
    }
  }
}

TEST(MulTest, DegreeTwentyTimesAConstantIsTheScaledPolynomial) {
  for (uint32_t p : support::test_primes()) {
    EngineScope scope(p, 20);
    naive::Poly a(21), scaled(21);
    const uint64_t c = p - 1;
    for (std::size_t i = 0; i <= 20; ++i) {
      a[i] = (7 * i + 1) % p;
      scaled[i] = a[i] * c % p;
    }
    a[20] = 1;
    scaled[20] = c;
    // 23 slots: a Karatsuba step with h = 10 may write up to slot 22
    Polynomial A = block_of(a), C = block_of({c}), dest = block_of({}, 23);
    scope->poly_mul(dest.get(), A.get(), C.get());
    EXPECT_TRUE(holds(dest, scaled)) << "over GF(" << p << ")";
    EXPECT_EQ(dest.deg(), 20u);
    scope->poly_mul(dest.get(), C.get(), A.get());
    EXPECT_TRUE(holds(dest, scaled)) << "over GF(" << p << ")";
  }
}

TEST(MulTest, SquaringThroughOneBlock) {
  std::mt19937_64 rng(3);
  for (uint32_t p : support::test_primes()) {
    SCOPED_TRACE("p = " + std::to_string(p));
    EngineScope scope(p, 1000);
    for (std::size_t d : {0, 1, 5, 6, 11, 12, 40, 77, 200, 1000}) {
      SCOPED_TRACE("degree " + std::to_string(d));
      ASSERT_TRUE(product_matches(*scope, support::random_poly(rng, d), {}, true));
      ASSERT_TRUE(product_matches(*scope, all_top(d), {}, true));
    }
    // an untrimmed square comes back trimmed
    ASSERT_TRUE(product_matches(*scope, {1, 2 % p, 0, 0}, {}, true));
  }
}

TEST(MulTest, ZeroAndUntrimmedOperandsComeBackTrimmed) {
  std::mt19937_64 rng(4);
  for (uint32_t p : support::test_primes()) {
    SCOPED_TRACE("p = " + std::to_string(p));
    EngineScope scope(p, 60);
    const naive::Poly zero3{0, 0, 0, 0}, r7 = support::random_poly(rng, 7), r30 = support::random_poly(rng, 30);
    naive::Poly r7_padded = r7, r30_padded = r30;
    r7_padded.resize(12, 0);   // recorded degree 11, true degree 7: the kernel's case (7, ...)
    r30_padded.resize(60, 0);  // recorded degree 59, true degree 30
    const std::pair<naive::Poly, naive::Poly> rows[] = {
        {{}, {}},
        {zero3, r7},
        {r7, zero3},
        {zero3, zero3},
        {{}, r30},
        {r30_padded, {}},
        {r7_padded, {1, 0, 0}},
        {r7_padded, r7_padded},
        {r7_padded, r30_padded},
        {r30_padded, r30_padded},
        {{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, r30_padded},
    };
    for (const auto& [a, b] : rows) ASSERT_TRUE(product_matches(*scope, a, b));
  }
}

// Degrees drawn up to 3000, mostly small and some large, plus fixed large and
// unbalanced pairs.
TEST(MulTest, RandomProductsUpToDegree3000) {
  constexpr uint32_t D = 3000;
  std::mt19937_64 rng(5);
  for (uint32_t p : support::test_primes()) {
    SCOPED_TRACE("p = " + std::to_string(p));
    EngineScope scope(p, D);
    std::vector<std::pair<std::size_t, std::size_t>> pairs{{3000, 3000}, {3000, 0}, {1, 3000}, {2999, 1500},
                                                            {1023, 1024}, {2047, 2048}, {3000, 12}, {100, 2900}};
    for (int k = 0; k < 24; ++k) {
      const double u = std::ldexp(static_cast<double>(rng() >> 11), -53), v = std::ldexp(static_cast<double>(rng() >> 11), -53);
      pairs.emplace_back(static_cast<std::size_t>(std::pow(D + 1.0, u)) - 1, static_cast<std::size_t>(std::pow(D + 1.0, v)) - 1);
    }
    for (auto [da, db] : pairs) {
      SCOPED_TRACE("degrees " + std::to_string(da) + ", " + std::to_string(db));
      ASSERT_TRUE(product_matches(*scope, support::random_poly(rng, da), support::random_poly(rng, db)));
    }
    ASSERT_TRUE(product_matches(*scope, all_top(D), all_top(D)));
  }
}

// The destination may be an operand, for kernel products and the larger
// methods alike.
TEST(MulTest, DestinationMayBeAnOperand) {
  std::mt19937_64 rng(6);
  const std::pair<std::size_t, std::size_t> pairs[] = {{0, 0}, {3, 4}, {5, 11}, {11, 5}, {6, 6}, {12, 0}, {0, 12}, {200, 333}};
  for (uint32_t p : support::test_primes()) {
    SCOPED_TRACE("p = " + std::to_string(p));
    EngineScope scope(p, 333);
    for (auto [da, db] : pairs) {
      SCOPED_TRACE("degrees " + std::to_string(da) + ", " + std::to_string(db));
      const naive::Poly a = support::random_poly(rng, da), b = support::random_poly(rng, db);
      const std::size_t room = std::max(da + db, 2 * db) + 1;  // also holds b * b
      for (int which = 0; which < 3; ++which) {
        Polynomial A = block_of(a, room), B = block_of(b, room);
        PolyBlock* dest = which == 0 ? A.get() : B.get();
        if (which == 2) {
          scope->poly_mul(dest, B.get(), B.get());  // squaring in place
          ASSERT_TRUE(holds(dest, naive::mul(b, b, p)));
        } else {
          scope->poly_mul(dest, A.get(), B.get());
          ASSERT_TRUE(holds(dest, naive::mul(a, b, p))) << (which == 0 ? "dest = a" : "dest = b");
        }
      }
    }
  }
}

// The shorter operand on both sides of the transform's crossovers (32, 64 and
// 80 coefficients, for one, three and two narrow primes, 40 for a wide set)
// and of the schoolbook cutoff, against a long partner and a partner of its
// own length, in fields that need one, two and three transform primes.
TEST(MulTest, AroundTheTransformCrossovers) {
  std::mt19937_64 rng(7);
  std::vector<uint32_t> primes = support::test_primes();
  // One and two narrow primes, and one wide prime, just suffice for every
  // shorter operand here.
  primes.push_back(support::transform_prime_limit(701, 1));
  primes.push_back(support::transform_prime_limit(701, 2));
  primes.push_back(support::transform_prime_limit(701, 1, true));
  for (uint32_t p : primes) {
    SCOPED_TRACE("p = " + std::to_string(p));
    EngineScope scope(p, 700);
    for (std::size_t shorter : {30, 31, 32, 33, 38, 39, 40, 62, 63, 64, 65, 78, 79, 80, 81, 95, 96, 97, 98}) {
      SCOPED_TRACE("shorter operand of degree " + std::to_string(shorter));
      for (std::size_t longer : {shorter, shorter + 1, 2 * shorter + 5, std::size_t{700}}) {
        ASSERT_TRUE(product_matches(*scope, support::random_poly(rng, shorter), support::random_poly(rng, longer)));
        ASSERT_TRUE(product_matches(*scope, all_top(longer), all_top(shorter)));
      }
    }
  }
}

}  // namespace

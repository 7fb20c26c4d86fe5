// Sums and differences: the trimming of their results, every way the
// destination may alias the operands, and untrimmed operands.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>

#include "engine/add_sub.hpp"
#include "support/engines.hpp"

namespace {

using support::block_of;
using support::holds;
using support::kMaxPrime;
using support::kMidPrime;
using support::PolyBlock;
using support::Polynomial;
using support::recorded;

kelbo::Field F;  // the field of the test that runs

void use(uint32_t p) {
  F = kelbo::field_make(p);
  support::use_prime(p);
}

void poly_add(PolyBlock* dest, const PolyBlock* a, const PolyBlock* b) { kelbo::poly_add(F, dest, a, b); }
void poly_sub(PolyBlock* dest, const PolyBlock* a, const PolyBlock* b) { kelbo::poly_sub(F, dest, a, b); }

const uint32_t kPrimes[] = {2, 3, kMidPrime, kMaxPrime};

enum class Alias { none, dest_is_a, dest_is_b, all_three };

const char* name(Alias w) {
  switch (w) {
    case Alias::none: return "dest separate";
    case Alias::dest_is_a: return "dest = a";
    case Alias::dest_is_b: return "dest = b";
    case Alias::all_three: return "dest = a = b";
  }
  return "";
}

using Op = void (*)(PolyBlock*, const PolyBlock*, const PolyBlock*);

// Runs op on blocks holding a and b (as given, possibly untrimmed) in the
// aliasing arrangement w and returns the destination. Every block has exactly
// the max(deg a, deg b) + 1 slots the destination needs; a separate
// destination starts out full of junk.
Polynomial run(Op op, const naive::Poly& a, const naive::Poly& b, Alias w) {
  const std::size_t room = std::max(std::max<std::size_t>(a.size(), b.size()), std::size_t{1});
  Polynomial A = block_of(a, room), B = block_of(b, room);
  switch (w) {
    case Alias::none: {
      Polynomial dest = block_of(naive::Poly(room, F.p - 1));
      op(dest.get(), A.get(), B.get());
      return dest;
    }
    case Alias::dest_is_a: op(A.get(), A.get(), B.get()); return A;
    case Alias::dest_is_b: op(B.get(), A.get(), B.get()); return B;
    case Alias::all_three: op(A.get(), A.get(), A.get()); return A;
  }
  return A;
}

TEST(AddSub, HandDerivedCases) {
  for (uint32_t p : kPrimes) {
    SCOPED_TRACE("p = " + std::to_string(p));
    use(p);
    const uint64_t m1 = p - 1;
    for (Alias w : {Alias::none, Alias::dest_is_a, Alias::dest_is_b}) {
      SCOPED_TRACE(name(w));
      // (x^3 + 2x) + (p - 1) x^3 = 2x
      EXPECT_TRUE(holds(run(poly_add, {0, 2, 0, 1}, {0, 0, 0, m1}, w), naive::Poly{0, 2 % p}));
      // x^2 - (x^2 + 1) = p - 1
      EXPECT_TRUE(holds(run(poly_sub, {0, 0, 1}, {1, 0, 1}, w), naive::Poly{m1}));
      // 0 - b negates every coefficient; zero ones stay 0
      EXPECT_TRUE(holds(run(poly_sub, {}, {3 % p, 0, 1, 0, m1}, w), naive::Poly{(p - 3 % p) % p, 0, m1, 0, 1}));
      // a - a and a + (-a) vanish at every degree
      EXPECT_TRUE(holds(run(poly_sub, {1, 2 % p, 1}, {1, 2 % p, 1}, w), naive::Poly{}));
      EXPECT_TRUE(holds(run(poly_add, {1, 1}, {m1, m1}, w), naive::Poly{}));
      // the top cancels down to a nonzero constant
      EXPECT_TRUE(holds(run(poly_add, {1, 1, 1}, {1, m1, m1}, w), naive::Poly{2 % p}));
      // constants
      EXPECT_TRUE(holds(run(poly_add, {m1}, {m1}, w), naive::Poly{(2 * m1) % p}));
      EXPECT_TRUE(holds(run(poly_sub, {0}, {1}, w), naive::Poly{m1}));
      EXPECT_TRUE(holds(run(poly_sub, {}, {}, w), naive::Poly{}));
    }
  }
}

TEST(AddSub, DestinationIsBothOperands) {
  for (uint32_t p : kPrimes) {
    SCOPED_TRACE("p = " + std::to_string(p));
    use(p);
    const naive::Poly a{1, 0, p - 1, 5 % p, 1};
    // a + a doubles in place; over GF(2) that is the zero polynomial
    EXPECT_TRUE(holds(run(poly_add, a, a, Alias::all_three), naive::add(a, a, p)));
    // a - a is zero, also in place
    EXPECT_TRUE(holds(run(poly_sub, a, a, Alias::all_three), naive::Poly{}));
  }
  use(2);
  EXPECT_TRUE(holds(run(poly_add, {1, 1, 0, 1}, {1, 1, 0, 1}, Alias::all_three), naive::Poly{}));
}

TEST(AddSub, UntrimmedOperandsGiveTrimmedResults) {
  use(7);
  for (Alias w : {Alias::none, Alias::dest_is_a, Alias::dest_is_b}) {
    SCOPED_TRACE(name(w));
    // equal recorded degrees, both tops zero: the search steps over them
    EXPECT_TRUE(holds(run(poly_add, {1, 2, 0, 0}, {3, 4, 0, 0}, w), naive::Poly{4, 6}));
    EXPECT_TRUE(holds(run(poly_sub, {1, 2, 0, 0}, {3, 2, 0, 0}, w), naive::Poly{5}));
    // the operand of larger recorded degree is untrimmed
    EXPECT_TRUE(holds(run(poly_add, {1, 2, 3, 0, 0}, {1, 1}, w), naive::Poly{2, 3, 3}));
    EXPECT_TRUE(holds(run(poly_add, {1, 1}, {1, 2, 3, 0, 0}, w), naive::Poly{2, 3, 3}));
    EXPECT_TRUE(holds(run(poly_sub, {1, 1}, {1, 2, 3, 0, 0}, w), naive::Poly{0, 6, 4}));
    EXPECT_TRUE(holds(run(poly_sub, {1, 2, 3, 0, 0}, {1, 2, 3}, w), naive::Poly{}));
    EXPECT_TRUE(holds(run(poly_sub, {0, 0, 0, 0}, {0, 0}, w), naive::Poly{}));
  }
}

// Random operands of random degrees, about half of them sharing their top
// coefficients so that the sum or the difference cancels from the top down.
TEST(AddSub, RandomOperandsMatchTheReference) {
  std::mt19937_64 rng(31);
  for (uint32_t p : kPrimes) {
    SCOPED_TRACE("p = " + std::to_string(p));
    use(p);
    for (int trial = 0; trial < 400; ++trial) {
      const uint32_t da = support::random_degree(rng, 0, 40);
      const uint32_t db = rng() % 2 ? da : support::random_degree(rng, 0, 40);
      naive::Poly a = support::random_poly(rng, da), b = support::random_poly(rng, db);
      const bool add = rng() % 2;
      if (da == db && rng() % 2) {
        // share the top k coefficients (negated for a sum) so that they cancel
        const std::size_t k = 1 + rng() % (da + 1);
        for (std::size_t i = da + 1 - k; i <= da; ++i) b[i] = add ? (p - a[i]) % p : a[i];
      }
      const naive::Poly want = add ? naive::add(a, b, p) : naive::sub(a, b, p);
      for (Alias w : {Alias::none, Alias::dest_is_a, Alias::dest_is_b}) {
        ASSERT_TRUE(holds(run(add ? poly_add : poly_sub, a, b, w), want))
            << (add ? "add " : "sub ") << name(w) << " " << support::show(a) << " " << support::show(b);
      }
    }
  }
}

TEST(AddSub, OperandsAreNotChangedWhenTheDestinationIsSeparate) {
  use(kMaxPrime);
  Polynomial a = block_of({1, 2, 3, 0}), b = block_of({kMaxPrime - 1, 5});
  Polynomial dest = block_of({0, 0, 0, 0});
  poly_add(dest.get(), a.get(), b.get());
  EXPECT_EQ(recorded(a.get()), (naive::Poly{1, 2, 3, 0}));
  EXPECT_EQ(recorded(b.get()), (naive::Poly{kMaxPrime - 1, 5}));
  poly_sub(dest.get(), b.get(), a.get());
  EXPECT_EQ(recorded(a.get()), (naive::Poly{1, 2, 3, 0}));
  EXPECT_EQ(recorded(b.get()), (naive::Poly{kMaxPrime - 1, 5}));
  EXPECT_TRUE(holds(dest, naive::Poly{kMaxPrime - 2, 3, kMaxPrime - 3}));
}

}  // namespace

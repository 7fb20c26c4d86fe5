// The gcd: its answers for zero and constant operands, which operand is looked
// at first, and random gcds with a planted common factor against Euclid.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "support/engines.hpp"

namespace {

using support::block_of;
using support::holds;
using support::Polynomial;
using support::recorded;
using support::EngineScope;


enum class Dest { separate, is_a, is_b };

// gcd(a, b) by E with the destination separate, a or b. Every block has the
// max(deg a, deg b) + 1 slots an operand that may be zero asks for.
template <class E>
naive::Poly gcd_of(E& e, const naive::Poly& a, const naive::Poly& b, Dest where) {
  const std::size_t room = std::max<std::size_t>({a.size(), b.size(), 1});
  Polynomial A = block_of(a, room), B = block_of(b, room);
  Polynomial out = where == Dest::is_a ? A : where == Dest::is_b ? B : block_of({}, room);
  e.poly_gcd(out.get(), A.get(), B.get());
  return recorded(out.get());
}

TEST(GcdTest, ZeroAndConstantOperands) {
  struct Row {
    uint32_t p;
    naive::Poly a, b, gcd;
    const char* what;
  };
  const Row rows[] = {
      {5, {}, {}, {0}, "gcd(0, 0) is zero"},
      {5, {}, {2, 2}, {2, 2}, "gcd(0, b) is b, not made monic"},
      {5, {2, 2}, {}, {2, 2}, "gcd(a, 0) is a, not made monic"},
      {5, {}, {3}, {3}, "gcd(0, 3) is 3: a is looked at first"},
      {5, {3}, {}, {1}, "gcd(3, 0) is 1"},
      {5, {3}, {1, 0, 1}, {1}, "a nonzero constant first"},
      {5, {1, 0, 1}, {3}, {1}, "a nonzero constant second"},
      {5, {4, 0, 1}, {1, 2, 1}, {1, 1}, "(x - 1)(x + 1) and (x + 1)^2"},
      {5, {2, 4, 2}, {2, 4, 2}, {1, 2, 1}, "gcd(a, a) is a made monic"},
      {5, {0, 0, 1}, {0, 1}, {0, 1}, "the divisor divides exactly"},
      {5, {0, 1}, {1, 1}, {1}, "coprime linear polynomials"},
      {2, {1, 0, 1}, {1, 1}, {1, 1}, "x^2 + 1 = (x + 1)^2 over GF(2)"},
      {2, {1, 1, 1}, {1, 1}, {1}, "x^2 + x + 1 is irreducible over GF(2)"},
      {3, {2, 0, 1}, {1, 1}, {1, 1}, "x^2 - 1 and x + 1 over GF(3)"},
      {support::kMaxPrime, {support::kMaxPrime - 1, 0, 2}, {support::kMaxPrime - 1, 0, 2}, {1073741823, 0, 1},
       "made monic by the inverse of 2"},
  };
  for (const Row& r : rows) {
    EngineScope scope(r.p, 2);
    for (Dest where : {Dest::separate, Dest::is_a, Dest::is_b}) {
      EXPECT_EQ(gcd_of(*scope, r.a, r.b, where), r.gcd) << r.what << " (dest " << static_cast<int>(where) << ")";
    }
  }
}

// a = c u and b = c w with a random common factor c; gcd(a, b) = monic(c)
// times gcd(u, w), which Euclid's algorithm finds independently.
TEST(GcdTest, RandomOperandsWithACommonFactor) {
  constexpr uint32_t D = 240;
  std::mt19937_64 rng(16);
  for (uint32_t p : support::test_primes()) {
    SCOPED_TRACE("p = " + std::to_string(p));
    EngineScope scope(p, D);
    for (int k = 0; k < 60; ++k) {
      const naive::Poly c = support::random_poly(rng, support::random_degree(rng, 0, 80));
      const naive::Poly a = naive::mul(c, support::random_poly(rng, support::random_degree(rng, 0, 120)), p);
      const naive::Poly b = naive::mul(c, support::random_poly(rng, support::random_degree(rng, 0, 120)), p);
      const naive::Poly want = naive::gcd(a, b, p);
      // a separate destination needs only min(deg a, deg b) + 1 slots here
      Polynomial A = block_of(a), B = block_of(b);
      Polynomial out = block_of({}, std::min(a.size(), b.size()));
      scope->poly_gcd(out.get(), A.get(), B.get());
      ASSERT_TRUE(holds(out, want)) << support::show(a) << ", " << support::show(b);
      EXPECT_EQ(recorded(A.get()), a);
      EXPECT_EQ(recorded(B.get()), b);
      // results are trimmed, so they equal the reference as recorded
      ASSERT_EQ(gcd_of(*scope, a, b, Dest::is_a), want);
      ASSERT_EQ(gcd_of(*scope, a, b, Dest::is_b), want);
      ASSERT_EQ(gcd_of(*scope, b, a, Dest::separate), want);
    }
  }
}

// The plain remainder sequence itself, with the vector kernels and with the
// portable ones, at every degree up to 80 (across the degree where its steps
// go into vector lanes) and at the half-gcd's crossover and one past it, in
// every class of field and on both sides of the largest prime the lanes take
// (38745307 and 38745323): random pairs (almost always coprime) and pairs
// with a planted common factor of many degrees.
TEST(GcdTest, EuclidAtEverySmallDegree) {
  constexpr uint32_t X = kelbo::gcd_half_crossover;
  std::vector<uint32_t> degrees;
  for (uint32_t n = 1; n <= 80; ++n) degrees.push_back(n);
  for (uint32_t n : {X - 1, X, X + 1}) degrees.push_back(n);
  std::mt19937_64 rng(28);
  for (const kelbo::CpuFeatures cpu : {kelbo::cpu_probe(), kelbo::cpu_portable()})
  for (uint32_t p : {2u, 3u, 101u, support::kMidPrime, 38745307u, 38745323u, support::kMaxPrime}) {
    SCOPED_TRACE("p = " + std::to_string(p) + (cpu.avx2 ? ", AVX2" : ", portable"));
    EngineScope scope(p, 2 * (X + 1), cpu);
    for (uint32_t n : degrees) {
      const uint32_t step = n < 8 ? 1 : n < 64 ? 3 : n / 4;
      for (uint32_t c = 0; c <= n; c += step) {
        const naive::Poly common = support::random_poly(rng, c);
        const naive::Poly a = naive::mul(common, support::random_poly(rng, n - c), p);
        const naive::Poly b = naive::mul(common, support::random_poly(rng, support::random_degree(rng, 0, n - c)), p);
        const naive::Poly want = naive::gcd(a, b, p);
        Polynomial A = block_of(a), B = block_of(b), out = block_of({}, n + 1);
        scope->poly_gcd_euclid(out.get(), A.get(), B.get());
        ASSERT_TRUE(holds(out, want)) << support::show(a) << ", " << support::show(b);
        scope->poly_gcd_euclid(out.get(), B.get(), A.get());
        ASSERT_TRUE(holds(out, want)) << support::show(b) << ", " << support::show(a);
      }
    }
  }
}

}  // namespace

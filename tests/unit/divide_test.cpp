// Division through a Modulus: the Newton-built reversed inverse, quotients and
// remainders at the edges of the dividend bound, products modulo a Modulus,
// exact quotients, aliasing, and a Modulus that stays the same however often
// it is used. Checked against long division.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "kernels/mul_rows.hpp"
#include "kernels/rem_table.hpp"
#include "kernels/series_divide.hpp"
#include "support/engines.hpp"

namespace {

using kelbo::Modulus;
using support::block_of;
using support::holds;
using support::Polynomial;
using support::recorded;
using support::EngineScope;


naive::Poly reversed(naive::Poly a) {
  std::reverse(a.begin(), a.end());
  return a;
}

naive::Poly truncated(naive::Poly a, std::size_t n) {
  if (a.size() > n) a.resize(n);
  naive::trim(a);
  return a;
}

// A divisor of degree m, monic or not.
naive::Poly divisor(std::mt19937_64& rng, std::size_t m, bool monic) { return support::random_poly(rng, m, monic); }

// The longest quotient (in coefficients) by a divisor of degree m that the
// plain recurrence takes within `work`.
std::size_t last_plain_length(std::size_t m, uint64_t work) {
  std::size_t n = 1;
  while (kelbo::series_divide_work(n + 1, m + 1) <= work) ++n;
  return n;
}

TEST(DivideTest, ReversedInverseToEveryPrecision) {
  const std::size_t degrees[] = {1, 2, 3, 5, 12, 40, 100};
  const std::size_t precisions[] = {0, 1, 2, 3, 4, 5, 7, 8, 9, 15, 16, 17, 63, 64, 65, 100, 257};
  // Beside the grid: each side of the switch from the plain recurrence to
  // Newton's iteration, for short, middling and long divisors.
  std::vector<std::pair<std::size_t, std::size_t>> shapes;
  for (std::size_t m : {3, 100, 1000}) {
    const std::size_t q = last_plain_length(m, kelbo::series_inverse_max_work) - 1;
    shapes.insert(shapes.end(), {{m, q}, {m, q + 1}});
  }
  for (std::size_t m : degrees)
    for (std::size_t q : precisions) shapes.emplace_back(m, q);
  std::mt19937_64 rng(12);
  for (uint32_t p : support::test_primes()) {
    SCOPED_TRACE("p = " + std::to_string(p));
    for (auto [m, q] : shapes) {
      {
        SCOPED_TRACE("m = " + std::to_string(m) + ", q = " + std::to_string(q));
        EngineScope scope(p, static_cast<uint32_t>(std::max(m, q)));
        const naive::Poly gc = divisor(rng, m, q % 2 == 0);
        Polynomial g = block_of(gc);
        {
          const Modulus M = scope->modulus_build(g, static_cast<uint32_t>(m + q));
          EXPECT_NE(M.g.get(), g.get());  // the Modulus owns its divisor
          EXPECT_EQ(recorded(M.g.get()), gc);
          EXPECT_EQ(g->refs, 1u);
          EXPECT_EQ(M.L, m + q);
          EXPECT_LE(M.v.deg(), q);
          // v * rev(g) = 1 modulo x^(q+1)
          naive::Poly v = recorded(M.v.get());
          ASSERT_TRUE(holds(M.v, v));  // trimmed and reduced
          EXPECT_EQ(truncated(naive::mul(v, reversed(gc), p), q + 1), (naive::Poly{1}));
          if (q == 0) {
            EXPECT_EQ(v, (naive::Poly{naive::inverse(gc.back(), p)}));
          }
        }
        EXPECT_EQ(g->refs, 1u);
        EXPECT_EQ(recorded(g.get()), gc);
      }
    }
  }
}

// Exact-room destinations for a quotient and a remainder of a by a divisor of
// degree m: deg a - m + 1 slots (1 below m), and m slots (deg a + 1 below m).
std::size_t quotient_room(const naive::Poly& a, std::size_t m) {
  const std::size_t n = a.empty() ? 0 : a.size() - 1;
  return n >= m ? n - m + 1 : 1;
}
std::size_t remainder_room(const naive::Poly& a, std::size_t m) {
  const std::size_t n = a.empty() ? 0 : a.size() - 1;
  return n >= m ? m : n + 1;
}

// Divides a by M (whose polynomial is gc) into separate destinations and in
// place, and compares with long division.
template <class E>
::testing::AssertionResult divides_like_long_division(E& e, const naive::Poly& a, const naive::Poly& gc,
                                                      const Modulus& M) {
  const uint32_t p = support::current_prime;
  naive::Poly q, r;
  naive::divmod(a, gc, p, q, r);
  const std::size_t m = gc.size() - 1;
  Polynomial A = block_of(a);
  Polynomial Q = block_of(naive::Poly(quotient_room(a, m), p - 1));
  Polynomial R = block_of(naive::Poly(remainder_room(a, m), p - 1));
  e.poly_quotient_pre(Q.get(), A.get(), M);
  if (auto res = holds(Q, q); !res) return res << " quotient of " << support::show(a);
  e.poly_rem_pre(R.get(), A.get(), M);
  if (auto res = holds(R, r); !res) return res << " remainder of " << support::show(a);
  if (recorded(A.get()) != (a.empty() ? naive::Poly{0} : a)) return ::testing::AssertionFailure() << "dividend changed";
  if (e.ws.arena.top != 0) return ::testing::AssertionFailure() << "arena top left at " << e.ws.arena.top;
  Polynomial in_place = block_of(a);
  e.poly_quotient_pre(in_place.get(), in_place.get(), M);
  if (auto res = holds(in_place, q); !res) return res << " quotient in place of " << support::show(a);
  in_place = block_of(a);
  e.poly_rem_pre(in_place.get(), in_place.get(), M);
  if (auto res = holds(in_place, r); !res) return res << " remainder in place of " << support::show(a);
  return ::testing::AssertionSuccess();
}

TEST(DivideTest, QuotientAndRemainderForDividendsUpToTheBound) {
  std::mt19937_64 rng(13);
  // Around the table crossover (64), where the divisor's kept spectrum wraps
  // its top coefficient (lengths 96, 128, 192, 256), and where the quotient's
  // product wraps around 512 with its top taken plainly (260), by a transform
  // (289) or not at all (258, 290). The divisor's products go modulo x^N - 1
  // for an N below m where m - N <= N / 8: on both sides of that bound (97,
  // 108, 109 around 96; 288, 289 around 256), and with the low coefficients
  // that wrap taken by a transform (1100 and 1152, 1153 past the bound, around 1024).
  const std::size_t degrees[] = {1,   2,   3,   4,   7,   11,  12,  13,  40,  64,   65,   96,  97,  108,
                                 109, 128, 150, 192, 256, 257, 258, 260, 288, 289, 290, 1100, 1152, 1153};
  for (const kelbo::CpuFeatures cpu : {kelbo::cpu_probe(), kelbo::cpu_portable()})
  for (uint32_t p : support::test_primes()) {
    SCOPED_TRACE("p = " + std::to_string(p) + (cpu.avx2 ? ", AVX2" : ", portable"));
    for (std::size_t m : degrees) {
      SCOPED_TRACE("m = " + std::to_string(m));
      // The stages' bound: products of two reduced polynomials, L = 2m.
      EngineScope scope(p, static_cast<uint32_t>(m), cpu);
      const naive::Poly gc = divisor(rng, m, m % 3 != 0);
      Polynomial g = block_of(gc);
      const Modulus M = scope->modulus_build(g, static_cast<uint32_t>(2 * m));
      const naive::Poly v_before = recorded(M.v.get());
      std::vector<naive::Poly> dividends{
          support::random_poly(rng, 2 * m),                                              // degree exactly L
          naive::mul(support::random_reduced(rng, m), support::random_reduced(rng, m), p),  // a product to reduce
          support::random_poly(rng, m),                                                  // quotient a constant
          support::random_poly(rng, m - 1),                                              // below deg g
          {},                                                                         // zero
          naive::mul(gc, support::random_poly(rng, m), p),                               // exact multiple
          gc,
      };
      for (int k = 0; k < 6; ++k) dividends.push_back(support::random_poly(rng, support::random_degree(rng, 0, 2 * m)));
      for (const naive::Poly& a : dividends) ASSERT_TRUE(divides_like_long_division(*scope, a, gc, M));
      // The Modulus is as it was built.
      EXPECT_EQ(recorded(M.v.get()), v_before);
      EXPECT_EQ(recorded(M.g.get()), gc);
    }
  }
}

// A bound well above 2m: long quotients through an inverse built for them.
TEST(DivideTest, LongQuotients) {
  std::mt19937_64 rng(14);
  for (uint32_t p : support::test_primes()) {
    SCOPED_TRACE("p = " + std::to_string(p));
    for (auto [m, q] : {std::pair<std::size_t, std::size_t>{1, 300}, {5, 250}, {30, 300}, {100, 299}}) {
      EngineScope scope(p, static_cast<uint32_t>(std::max(m, q)));
      const naive::Poly gc = divisor(rng, m, true);
      Polynomial g = block_of(gc);
      const Modulus M = scope->modulus_build(g, static_cast<uint32_t>(m + q));
      for (std::size_t n : {m + q, m + q - 1, m + q / 2, m + 1, m, std::size_t{0}})
        ASSERT_TRUE(divides_like_long_division(*scope, support::random_poly(rng, n), gc, M)) << "m = " << m << ", n = " << n;
    }
  }
}

TEST(DivideTest, BoundEqualToTheDivisorDegree) {
  // L = m: v = 1 / lc g, and a dividend of degree m has the quotient a_m / lc g.
  for (uint32_t p : support::test_primes()) {
    EngineScope scope(p, 4);
    const uint64_t lead = p == 2 ? 1 : 2;
    const naive::Poly gc{1, 0, 1 % p, 1, lead};
    Polynomial g = block_of(gc);
    const Modulus M = scope->modulus_build(g, 4);
    EXPECT_TRUE(holds(M.v, {naive::inverse(lead, p)})) << p;
    const naive::Poly a{3 % p, 1, 0, 1, p - 1};
    Polynomial A = block_of(a), Q = block_of({}, 1);
    scope->poly_quotient_pre(Q.get(), A.get(), M);
    EXPECT_TRUE(holds(Q, {(p - 1) * naive::inverse(lead, p) % p})) << p;
    EXPECT_TRUE(divides_like_long_division(*scope, a, gc, M)) << p;
  }
}

TEST(DivideTest, MonicLinearDivisorLeavesTheValueAtTheRoot) {
  std::mt19937_64 rng(15);
  for (uint32_t p : support::test_primes()) {
    for (std::size_t n : {1, 2, 5, 30, 60}) {
      EngineScope scope(p, static_cast<uint32_t>(n));
      const uint64_t g0 = rng() % p;
      const naive::Poly gc{g0, 1};
      Polynomial g = block_of(gc);
      // quotients up to degree n - 1, so dividends up to degree n
      const Modulus M = scope->modulus_build(g, static_cast<uint32_t>(n));
      const naive::Poly a = support::random_poly(rng, n);
      uint64_t value = 0;  // a(-g0) by Horner
      for (std::size_t i = a.size(); i-- > 0;) value = (value * ((p - g0) % p) + a[i]) % p;
      Polynomial A = block_of(a), R = block_of({}, 1), Q = block_of({}, n);
      scope->poly_rem_pre(R.get(), A.get(), M);
      EXPECT_TRUE(holds(R, {value})) << "p = " << p << ", n = " << n;
      scope->poly_quotient_pre(Q.get(), A.get(), M);
      EXPECT_EQ(Q.deg(), n - 1);
      EXPECT_TRUE(holds(Q, naive::quo(a, gc, p)));
    }
  }
}

TEST(DivideTest, UntrimmedDividendBelowTheDivisorIsCopiedAsRecorded) {
  EngineScope scope(7, 3);
  Polynomial g = block_of({1, 2, 3, 1});
  const Modulus M = scope->modulus_build(g, 6);
  Polynomial A = block_of({4, 5, 0}), R = block_of({}, 3), Q = block_of({6});
  scope->poly_rem_pre(R.get(), A.get(), M);
  EXPECT_EQ(recorded(R.get()), (naive::Poly{4, 5, 0}));
  scope->poly_quotient_pre(Q.get(), A.get(), M);
  EXPECT_TRUE(holds(Q, {}));
}

// a * b mod g for reduced operands, against long division, with the
// destination separate and equal to either operand, with the vector kernels
// and with the portable ones.
TEST(DivideTest, ProductModuloAModulus) {
  std::mt19937_64 rng(16);
  for (const kelbo::CpuFeatures cpu : {kelbo::cpu_probe(), kelbo::cpu_portable()})
  for (uint32_t p : support::test_primes()) {
    SCOPED_TRACE("p = " + std::to_string(p) + (cpu.avx2 ? ", AVX2" : ", portable"));
    for (std::size_t m : {1, 2, 5, 12, 13, 63, 64, 65, 130, 289}) {
      EngineScope scope(p, static_cast<uint32_t>(m), cpu);
      const naive::Poly gc = divisor(rng, m, true);
      Polynomial g = block_of(gc);
      const Modulus M = scope->modulus_build(g, static_cast<uint32_t>(2 * m));
      for (int k = 0; k < 4; ++k) {
        const naive::Poly a = k == 0 ? naive::Poly(m, p - 1) : support::random_reduced(rng, m);
        const naive::Poly b = k == 0 ? naive::Poly(m, p - 1) : support::random_reduced(rng, m);
        const naive::Poly want = naive::mulmod(a, b, gc, p);
        for (int which = 0; which < 3; ++which) {
          Polynomial A = block_of(a, m), B = block_of(b, m), R = block_of({}, m);
          Polynomial& dest = which == 0 ? R : which == 1 ? A : B;
          scope->poly_mulmod(dest.get(), A.get(), B.get(), M);
          ASSERT_TRUE(holds(dest, want)) << "m = " << m << ", destination " << which;
        }
      }
      EXPECT_EQ(scope->ws.arena.top, 0u);
    }
  }
}

// Remainders by the table of powers at every divisor degree up to the
// table's limit and one past it, every dividend degree the table takes
// (m .. 2m - 2) and one past it, in every class of field; dividends of all
// p - 1 make the largest sums.
TEST(DivideTest, RemainderByTheTableAtEveryDegree) {
  std::mt19937_64 rng(29);
  for (uint32_t p : {2u, 3u, 101u, support::kMidPrime, 8388593u, support::kMaxPrime}) {
    SCOPED_TRACE("p = " + std::to_string(p));
    for (uint32_t m = 2; m <= kelbo::rem_table_max_degree + 1; ++m) {
      EngineScope scope(p, m);
      const naive::Poly gc = divisor(rng, m, m % 2 == 1);
      Polynomial g = block_of(gc);
      const Modulus M = scope->modulus_build(g, 2 * m);
      for (uint32_t n = m; n <= 2 * m - 1; ++n) {
        for (const naive::Poly& a : {support::random_poly(rng, n), naive::Poly(n + 1, p - 1)}) {
          Polynomial A = block_of(a), R = block_of({}, m);
          scope->poly_rem_pre(R.get(), A.get(), M);
          ASSERT_TRUE(holds(R, naive::rem(a, gc, p))) << "m = " << m << ", n = " << n;
          scope->poly_rem_pre(A.get(), A.get(), M);
          ASSERT_TRUE(holds(A, naive::rem(a, gc, p))) << "m = " << m << ", n = " << n << ", in place";
        }
      }
    }
  }
}

// The fused product modulo a short divisor (mulmod_rows.hpp) at every divisor
// degree up to the row kernels' limit and one past it, in every class of
// field: operands of every shape of degrees (zero, constants, one short, both
// full), squares through one block, operands of all p - 1 (the largest sums),
// monic and other divisors, and the destination on an operand.
TEST(DivideTest, ProductModuloEveryShortDivisor) {
  std::mt19937_64 rng(28);
  for (uint32_t p : {2u, 3u, 101u, support::kMidPrime, support::kMaxPrime}) {
    SCOPED_TRACE("p = " + std::to_string(p));
    for (uint32_t m = 1; m <= kelbo::rows_kernel_max + 1; ++m) {
      EngineScope scope(p, m);
      const naive::Poly gc = divisor(rng, m, m % 2 == 0);
      Polynomial g = block_of(gc);
      const Modulus M = scope->modulus_build(g, 2 * m);
      const uint32_t degrees[] = {0, 1, m / 2, m > 1 ? m - 2 : 0, m - 1};
      for (uint32_t da : degrees) {
        for (uint32_t db : degrees) {
          const bool full = da == m - 1 && db == m - 1;
          const naive::Poly a = full ? naive::Poly(m, p - 1) : support::random_poly(rng, da);
          const naive::Poly b = da == 1 && db == 1 ? naive::Poly{} : support::random_poly(rng, db);
          const naive::Poly want = naive::mulmod(a, b, gc, p);
          Polynomial A = block_of(a, m), B = block_of(b, m), R = block_of({}, m);
          scope->poly_mulmod(R.get(), A.get(), B.get(), M);
          ASSERT_TRUE(holds(R, want)) << "m = " << m << ", degrees " << da << " and " << db;
          scope->poly_mulmod(A.get(), A.get(), B.get(), M);
          ASSERT_TRUE(holds(A, want)) << "m = " << m << ", into a, degrees " << da << " and " << db;
        }
        const naive::Poly a = support::random_poly(rng, da);
        Polynomial A = block_of(a, m);
        scope->poly_mulmod(A.get(), A.get(), A.get(), M);
        ASSERT_TRUE(holds(A, naive::mulmod(a, a, gc, p))) << "m = " << m << ", square of degree " << da;
      }
    }
  }
}

// Exact quotients need no kept inverse: every quotient of a product by one of
// its factors, monic or not, constant or not, in place too.
TEST(DivideTest, ExactQuotients) {
  std::mt19937_64 rng(17);
  std::vector<std::pair<std::size_t, std::size_t>> shapes = {{0, 0},  {0, 7},  {1, 0},     {1, 1},   {3, 9},
                                                             {12, 12}, {13, 1}, {40, 60}, {97, 3}, {150, 150},
                                                             {299, 1}, {300, 300}};
  // Each side of the switch from the plain recurrence to Newton's iteration.
  for (std::size_t m : {60, 240}) {
    const std::size_t k = last_plain_length(m, kelbo::series_divide_max_work) - 1;
    shapes.insert(shapes.end(), {{m, k}, {m, k + 1}});
  }
  for (uint32_t p : support::test_primes()) {
    SCOPED_TRACE("p = " + std::to_string(p));
    EngineScope scope(p, 1000);
    for (auto [m, k] : shapes) {
      SCOPED_TRACE("deg b = " + std::to_string(m) + ", quotient degree " + std::to_string(k));
      const naive::Poly b = support::random_poly(rng, m, k % 2 == 0), q = support::random_poly(rng, k);
      const naive::Poly a = naive::mul(b, q, p);
      for (int which = 0; which < 3; ++which) {
        Polynomial A = block_of(a), B = block_of(b, std::max(m, k) + 1), Q = block_of({}, k + 1);
        Polynomial& dest = which == 0 ? Q : which == 1 ? A : B;
        scope->poly_div_exact(dest.get(), A.get(), B.get());
        ASSERT_TRUE(holds(dest, q)) << "destination " << which;
      }
      Polynomial zero = block_of({}), B = block_of(b), Q = block_of({}, 1);
      scope->poly_div_exact(Q.get(), zero.get(), B.get());
      ASSERT_TRUE(holds(Q, {}));
    }
    EXPECT_EQ(scope->ws.arena.top, 0u);
  }
}

}  // namespace

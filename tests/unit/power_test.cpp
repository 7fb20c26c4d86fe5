// Plain and modular powers: the exponents that walk every path
// of the binary powering, results in the base's own block, and the Frobenius
// identities that give hand-derived answers.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>

#include "engine/power_windows.hpp"
#include "engine/powering.hpp"
#include "support/engines.hpp"

namespace {

using kelbo::Modulus;
using support::block_of;
using support::holds;
using support::Polynomial;
using support::recorded;
using support::EngineScope;


// base^e by E into a separate result of exactly deg(base) e + 1 slots and into
// the base's own block (which gets that many slots too).
template <class E>
::testing::AssertionResult power_is(E& eng, const naive::Poly& base, uint32_t e, const naive::Poly& want) {
  const std::size_t deg = base.empty() ? 0 : base.size() - 1;
  const std::size_t room = deg * e + 1;
  Polynomial B = block_of(base), R = block_of({}, room);
  eng.poly_pow(R.get(), B.get(), e);
  if (auto r = holds(R, want); !r) return r << " for exponent " << e;
  if (recorded(B.get()) != (base.empty() ? naive::Poly{0} : base)) return ::testing::AssertionFailure() << "base changed";
  Polynomial in_place = block_of(base, room);
  eng.poly_pow(in_place.get(), in_place.get(), e);
  if (auto r = holds(in_place, want); !r) return r << " in place, for exponent " << e;
  return ::testing::AssertionSuccess();
}

TEST(PowerTest, ExponentZeroAndOne) {
  for (uint32_t p : support::test_primes()) {
    EngineScope scope(p, 4);
    EXPECT_TRUE(power_is(*scope, {2 % p, 1, 1}, 0, {1})) << p;
    EXPECT_TRUE(power_is(*scope, {}, 0, {1})) << p;  // also for the zero base
    EXPECT_TRUE(power_is(*scope, {}, 5, {})) << p;
    EXPECT_TRUE(power_is(*scope, {p - 1, 0, 1}, 1, {p - 1, 0, 1})) << p;
    EXPECT_TRUE(power_is(*scope, {1, 1, 0, 0}, 1, {1, 1})) << p;  // trimmed
  }
}

// (x + 1)^p = x^p + 1 over GF(p): the binomial coefficients vanish.
TEST(PowerTest, BinomialToTheCharacteristic) {
  const uint32_t primes[] = {2, 3, 101, support::kMidPrime};
  for (uint32_t p : primes) {
    EngineScope scope(p, p);
    naive::Poly want(p + 1, 0);
    want[0] = want[p] = 1;
    EXPECT_TRUE(power_is(*scope, {1, 1}, p, want)) << "p = " << p;
  }
}

TEST(PowerTest, ExponentsAgainstRepeatedProducts) {
  constexpr uint32_t D = 3000;
  std::mt19937_64 rng(17);
  for (uint32_t p : support::test_primes()) {
    SCOPED_TRACE("p = " + std::to_string(p));
    EngineScope scope(p, D);
    // 6 = 110b starts the result at 1, 7 = 111b at the base
    for (uint32_t e : {2u, 3u, 6u, 7u, 8u, 13u, 64u}) {
      const naive::Poly base = support::random_poly(rng, 1 + rng() % 12);
      ASSERT_TRUE(power_is(*scope, base, e, naive::pow(base, e, p)));
    }
    ASSERT_TRUE(power_is(*scope, {0, 1}, D, [&] {
      naive::Poly xD(D + 1, 0);
      xD[D] = 1;
      return xD;
    }()));
    const naive::Poly quadratic = support::random_poly(rng, 2);
    ASSERT_TRUE(power_is(*scope, quadratic, 1500, naive::pow(quadratic, 1500, p)));
    ASSERT_TRUE(power_is(*scope, quadratic, 1023, naive::pow(quadratic, 1023, p)));
    // a constant to every 32-bit exponent length, and Fermat's p - 1
    for (uint32_t e : {0xFFFFFFFFu, 0x80000000u, 123456789u, p - 1}) {
      const uint64_t c = 1 + rng() % (p - 1);
      ASSERT_TRUE(power_is(*scope, {c}, e, {naive::mod_pow(c, e, p)})) << "exponent " << e;
    }
  }
}

// base^e mod f into a separate result of deg f + 1 slots and in place.
template <class E>
::testing::AssertionResult powmod_is(E& eng, const naive::Poly& base, uint32_t e, const Modulus& M, const naive::Poly& want) {
  const std::size_t room = M.g.deg() + 1;
  Polynomial B = block_of(base, room), R = block_of({}, room);
  eng.poly_powmod(R.get(), B.get(), e, M);
  if (auto r = holds(R, want); !r) return r << " for exponent " << e;
  eng.poly_powmod(B.get(), B.get(), e, M);
  if (auto r = holds(B, want); !r) return r << " in place, for exponent " << e;
  return ::testing::AssertionSuccess();
}

TEST(PowerTest, PowersModuloAgainstTheReference) {
  std::mt19937_64 rng(18);
  for (uint32_t p : support::test_primes()) {
    SCOPED_TRACE("p = " + std::to_string(p));
    for (std::size_t n : {1, 2, 3, 5, 12, 13, 40, 64, 65, 150}) {
      SCOPED_TRACE("deg f = " + std::to_string(n));
      EngineScope scope(p, static_cast<uint32_t>(n));
      const naive::Poly fc = support::random_poly(rng, n, n % 2 == 1);  // monic or not
      Polynomial f = block_of(fc);
      const Modulus M = scope->modulus_build(f, static_cast<uint32_t>(2 * n));
      for (uint32_t e : {0u, 1u, 2u, 3u, 6u, 7u, p, p + 1, 1000u, 123456789u, 0xFFFFFFFFu}) {
        const naive::Poly base = support::random_reduced(rng, n);
        ASSERT_TRUE(powmod_is(*scope, base, e, M, naive::powmod(base, e, fc, p)));
      }
      // Powers of x go by shifts instead of products: the characteristic (the
      // first step of the distinct-degree stage) and exponents of every shape.
      // Their leading bits start as a monomial below x^n or a row of the
      // remainder table (x^n .. x^(2n - 2)): exponents on both sides of both
      // bounds, alone and followed by further bits.
      const uint32_t d = static_cast<uint32_t>(n);
      for (uint32_t e : {2u, 3u, 4u, 5u, 8u, 255u, 256u, p, 65521u, 2147483647u, 0xFFFFFFFFu, d - 1, d, d + 1,
                         2 * d - 2, 2 * d - 1, 2 * d, 4 * d - 3, 4 * d - 2, 8 * d - 5})
        if (e >= 2) {
          ASSERT_TRUE(powmod_is(*scope, {0, 1}, e, M, naive::powmod({0, 1}, e, fc, p))) << "e = " << e;
        }
    }
  }
}

// From power_windows_degree on, powers modulo f go by sliding windows over kept
// spectra: on both sides of that degree and where the kept spectra wrap,
// against the reference; at a degree where the reference is slow, against
// binary powering (the plain form), both in one engine so that the second
// modulus reuses the stashed storage of the first at another length.
TEST(PowerTest, WindowedPowersAcrossTheirDegree) {
  std::mt19937_64 rng(20);
  const uint32_t d0 = kelbo::power_windows_degree;
  const uint32_t exponents[] = {2u, 3u, 5u, 7u, 15u, 16u, 17u, 0x80000001u, 65521u, 2147483647u, 0xFFFFFFFFu};
  for (uint32_t p : {3u, support::kMidPrime, support::kMaxPrime}) {
    SCOPED_TRACE("p = " + std::to_string(p));
    for (uint32_t n : {d0 - 1, d0, d0 + 1, 300u, 700u}) {
      SCOPED_TRACE("deg f = " + std::to_string(n));
      EngineScope scope(p, n);
      const naive::Poly fc = support::random_poly(rng, n, true);
      Polynomial f = block_of(fc);
      const Modulus M = scope->modulus_build(f, 2 * n);
      for (uint32_t e : exponents) {
        if (n == 700 && e != 65521u && e != 0xFFFFFFFFu) continue;
        const naive::Poly base = support::random_reduced(rng, n);
        ASSERT_TRUE(powmod_is(*scope, base, e, M, naive::powmod(base, e, fc, p))) << "e = " << e;
      }
    }
    EngineScope scope(p, 4000);
    for (uint32_t n : {4000u, 1500u, 4000u}) {
      SCOPED_TRACE("deg f = " + std::to_string(n));
      Polynomial f = block_of(support::random_poly(rng, n, true));
      const Modulus M = scope->modulus_build(f, 2 * n);
      for (uint32_t e : {p, 0xFFFFFFFFu, 1000003u}) {
        Polynomial base = block_of(support::random_reduced(rng, n), n + 1);
        Polynomial plain = block_of({}, n + 1);
        kelbo::power_mod(*scope, plain.get(), base.get(), e, M);
        ASSERT_TRUE(powmod_is(*scope, recorded(base.get()), e, M, recorded(plain.get()))) << "e = " << e;
      }
    }
  }
}

// Modulo x + f0, x is -f0, and (-f0)^p = -f0; x has the degree of f, so the
// first square is what reduces it.
TEST(PowerTest, CharacteristicPowerOfXModuloALinearPolynomial) {
  std::mt19937_64 rng(19);
  for (uint32_t p : support::test_primes()) {
    EngineScope scope(p, 1);
    for (int k = 0; k < 4; ++k) {
      const uint64_t f0 = k == 0 ? 0 : rng() % p;
      Polynomial f = block_of({f0, 1});
      const Modulus M = scope->modulus_build(f, 2);
      EXPECT_TRUE(powmod_is(*scope, {0, 1}, p, M, {(p - f0) % p})) << "p = " << p << ", f0 = " << f0;
    }
  }
}

}  // namespace

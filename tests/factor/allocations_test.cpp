// Factoring gives back every allocation it makes: polynomials, scratch arena,
// transform tables and kept spectra, across the product methods' crossovers
// and with room checks on in Debug builds. An engine kept for many
// polynomials holds no more after the second than after the first, and no
// more at its peak than the memory check estimates.
#include <gtest/gtest.h>

#include <random>

#include "factor/factor_polynomial.hpp"
#include "support/engines.hpp"
#include "unit/live_blocks.hpp"

namespace {

using support::block_of;

// a^3 b c over GF(p): a repeated factor, so that every stage runs.
naive::Poly test_polynomial(uint64_t p, uint32_t degree, uint64_t seed) {
  std::mt19937_64 rng(seed);
  const uint32_t da = degree / 8 + 1, db = degree / 3, dc = degree - 3 * da - db;
  naive::Poly f = naive::pow(naive::random_poly(rng, da, p, true), 3, p);
  f = naive::mul(f, naive::random_poly(rng, db, p, true), p);
  return naive::mul(f, naive::random_poly(rng, dc, p), p);
}

template <class E>
void factor_once(E& e, uint32_t p, const naive::Poly& f) {
  const uint32_t D = static_cast<uint32_t>(f.size() - 1);
  ASSERT_TRUE(e.workspace_init(kelbo::field_make(p), D, kelbo::Progress{0}));
  {
    support::use_prime(p);
    const kelbo::Polynomial poly = block_of(f);
    kelbo::FactorList out;
    kelbo::factor_polynomial(e, poly, out, kelbo::Progress{0});
    EXPECT_FALSE(out.empty());
  }
  e.workspace_release();
}

template <class E>
class FactoringAllocations : public ::testing::Test {};
TYPED_TEST_SUITE(FactoringAllocations, support::Engines, support::EngineName);

// Degrees below the transform, past the schoolbook cutoff and past the
// transform crossover.
constexpr uint32_t kDegrees[] = {40, 130, 400};

TYPED_TEST(FactoringAllocations, NothingIsLeftBehind) {
  for (const uint32_t D : kDegrees) {
    for (const uint32_t p : support::test_primes<TypeParam>(D)) {
      if (!support::engine_takes<TypeParam>(p, D)) continue;
      const naive::Poly f = test_polynomial(p, D, D * 31 + p);
      const int64_t before = unit::live_allocations();
      {
        TypeParam e;
        factor_once(e, p, f);
        const int64_t kept = unit::live_allocations();
        factor_once(e, p, f);
        EXPECT_EQ(unit::live_allocations(), kept) << "the second polynomial added allocations, p=" << p << " D=" << D;
      }
      EXPECT_EQ(unit::live_allocations(), before) << "p=" << p << " D=" << D;
    }
  }
}

// The estimate the memory refusal compares with the machine's memory covers
// everything factoring holds at its peak: arena, tables, the stages'
// polynomials, moduli and Frobenius tables. Random dense polynomials take the
// distinct-degree stage through all its intervals.
TYPED_TEST(FactoringAllocations, TheMemoryEstimateCoversThePeak) {
  for (const uint32_t D : {40u, 400u, 1500u}) {
    for (const uint32_t p : support::test_primes<TypeParam>(D)) {
      if (!support::engine_takes<TypeParam>(p, D)) continue;
      std::mt19937_64 rng(D * 7 + p);
      for (const naive::Poly& f : {naive::random_poly(rng, D, p, true), test_polynomial(p, D, D + p)}) {
        TypeParam e;
        unit::restart_peak();
        const uint64_t before = unit::live_bytes_now();
        factor_once(e, p, f);
        const uint64_t peak = unit::peak_live_bytes() - before;
        EXPECT_LE(peak, TypeParam::factoring_bytes(kelbo::field_make(p), D)) << "p=" << p << " D=" << D;
      }
    }
  }
}

}  // namespace

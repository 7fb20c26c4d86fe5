// Factoring gives back every allocation it makes: polynomials, scratch arena,
// pool, transform tables and kept spectra, across the product methods'
// crossovers and with room checks on in Debug builds. A context and a
// workspace kept for many polynomials hold no more after the second than
// after the first, and factoring holds no more at its peak than the memory
// check estimates.
#include <gtest/gtest.h>

#include <random>

#include "factor/factor_polynomial.hpp"
#include "factor/memory_need.hpp"
#include "gf2/gf2_engine.hpp"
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

// Factors f over GF(p) with the engine E over the context and workspace
// given, as the front end does for one line. The generator starts from the
// same state every time, so a second call replays the first exactly: the
// workspace's pool and arena then have every block and word it needs.
template <class E, class Context>
void factor_once(const Context& ctx, kelbo::Workspace& ws, uint32_t p, const naive::Poly& f,
                 const kelbo::ViewShare& share = {}) {
  const uint32_t D = static_cast<uint32_t>(f.size() - 1);
  support::use_prime(p);
  ws.rng.state = 12345;
  E e(ctx, ws, D, share);
  const kelbo::Polynomial poly = block_of(f);
  kelbo::Factored out;
  kelbo::factor_polynomial(e, poly.get(), out, kelbo::Progress{0});
  EXPECT_FALSE(out.factors.empty());
}

void factor_once(const kelbo::Context& ctx, kelbo::Workspace& ws, uint32_t p, const naive::Poly& f,
                 const kelbo::ViewShare& share = {}) {
  factor_once<kelbo::Engine>(ctx, ws, p, f, share);
}


// Degrees below the transform, past the schoolbook cutoff and past the
// transform crossover.
constexpr uint32_t kDegrees[] = {40, 130, 400};

TEST(FactoringAllocations, NothingIsLeftBehind) {
  for (const uint32_t D : kDegrees) {
    for (const uint32_t p : support::test_primes()) {
      const naive::Poly f = test_polynomial(p, D, D * 31 + p);
      const int64_t before = unit::live_allocations();
      {
        const auto ctx = kelbo::context_build(p, D, kelbo::cpu_probe());
        kelbo::Workspace ws;
        factor_once(*ctx, ws, p, f);
        const int64_t kept = unit::live_allocations();
        factor_once(*ctx, ws, p, f);
        EXPECT_EQ(unit::live_allocations(), kept) << "the second polynomial added allocations, p=" << p << " D=" << D;
      }
      EXPECT_EQ(unit::live_allocations(), before) << "p=" << p << " D=" << D;
    }
    // The packed GF(2) engine, with its own context.
    const naive::Poly f = test_polynomial(2, D, D * 31 + 2);
    const int64_t before = unit::live_allocations();
    {
      const auto ctx = kelbo::gf2_context_build(kelbo::cpu_probe());
      kelbo::Workspace ws;
      factor_once<kelbo::Gf2Engine>(*ctx, ws, 2, f);
      const int64_t kept = unit::live_allocations();
      factor_once<kelbo::Gf2Engine>(*ctx, ws, 2, f);
      EXPECT_EQ(unit::live_allocations(), kept) << "the second polynomial added allocations, GF(2) D=" << D;
    }
    EXPECT_EQ(unit::live_allocations(), before) << "GF(2) D=" << D;
  }
}

// The estimate the memory refusal compares with the machine's memory covers
// everything factoring holds at its peak: arena, tables, the stages'
// polynomials, moduli and Frobenius tables, and the interval runs where the
// engine may keep them. Random dense polynomials take the distinct-degree
// stage through all its intervals.
TEST(FactoringAllocations, TheMemoryEstimateCoversThePeak) {
  for (const uint32_t D : {40u, 400u, 1500u}) {
    for (const uint32_t p : support::test_primes()) {
      if (p == 2) continue;  // GF(2) is factored on the packed engine (below)
      std::mt19937_64 rng(D * 7 + p);
      for (const naive::Poly& f : {naive::random_poly(rng, D, p, true), test_polynomial(p, D, D + p)}) {
        for (const bool runs : {false, true}) {
          unit::restart_peak();
          const uint64_t before = unit::live_bytes_now();
          {
            const auto ctx = kelbo::context_build(p, D, kelbo::cpu_probe());
            kelbo::Workspace ws;
            kelbo::ViewShare share;
            share.interval_runs = runs;
            factor_once(*ctx, ws, p, f, share);
          }
          const uint64_t peak = unit::peak_live_bytes() - before;
          EXPECT_LE(peak, kelbo::factoring_bytes(p, D, runs)) << "p=" << p << " D=" << D << " runs " << runs;
        }
      }
    }
  }
}

// Over GF(2) the estimate is that of the packed engine, which the program
// and the library use for GF(2): it covers the peak, and for a dense
// polynomial it is within 3 times of it (the general engine's figure was 20
// to 90 times larger: 3.3 GB at degree 300000, which peaks at 37.5 MB). Dense polynomials, one
// with a repeated factor, and x^(2^k) + x, the product of every irreducible
// of degree dividing k: the most factors a degree has.
TEST(FactoringAllocations, TheGf2MemoryEstimateCoversThePeak) {
  for (const uint32_t D : {40u, 400u, 1500u, 4096u, 6000u}) {
    std::mt19937_64 rng(D * 11);
    std::vector<naive::Poly> polys = {naive::random_poly(rng, D, 2, true), test_polynomial(2, D, D + 2)};
    if ((D & (D - 1)) == 0) {
      naive::Poly f(D + 1, 0);
      f[D] = f[1] = 1;
      polys.push_back(f);
    }
    for (std::size_t i = 0; i < polys.size(); ++i) {
      const naive::Poly& f = polys[i];
      unit::restart_peak();
      const uint64_t before = unit::live_bytes_now();
      {
        const auto ctx = kelbo::gf2_context_build(kelbo::cpu_probe());
        kelbo::Workspace ws;
        factor_once<kelbo::Gf2Engine>(*ctx, ws, 2, f);
      }
      const uint64_t peak = unit::peak_live_bytes() - before;
      const uint64_t estimate = kelbo::factoring_bytes(2, D);
      EXPECT_LE(peak, estimate) << "D=" << D << " polynomial " << i;
      // A dense one takes the distinct-degree stage through every interval.
      if (i == 0) {
        EXPECT_LE(estimate, 3 * peak) << "D=" << D;
      }
    }
  }
}

}  // namespace

// Long products, squares, products modulo a divisor and by a kept factor on
// an engine with helpers give the words they give without: the helpers take
// the transforms from the team crossover on. Degrees where the product's
// cyclic length sits just below the crossover, at it and past it; 1, 2, 3
// and 8 threads.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>

#include "engine/thread_pool.hpp"
#include "kernels/cpu.hpp"
#include "support/engines.hpp"

namespace {

using support::EngineScope;
using support::block_of;
using support::to_naive;

struct Results {
  naive::Poly product, square, mulmod, kept;
};

// The four results at degree d over GF(p) with `threads` threads in all.
Results compute(uint32_t p, uint32_t d, unsigned threads) {
  EngineScope scope(p, 2 * d);
  std::unique_ptr<kelbo::ThreadPool> pool;
  if (threads > 1) {
    pool = std::make_unique<kelbo::ThreadPool>(threads, 5);
    scope->pool = pool.get();
    scope->helpers = threads - 1;
  }
  std::mt19937_64 rng(d + p);
  const kelbo::Polynomial a = block_of(support::random_poly(rng, d)), b = block_of(support::random_poly(rng, d));
  const kelbo::Polynomial g = block_of(support::random_poly(rng, d + 1, true));
  Results r;
  kelbo::Polynomial z = scope->poly_new(2 * d);
  scope->poly_mul(z.get(), a.get(), b.get());
  r.product = to_naive(z);
  scope->poly_mul(z.get(), a.get(), a.get());
  r.square = to_naive(z);
  const kelbo::Modulus M = scope->modulus_build(g, 2 * d);
  kelbo::Polynomial m = scope->poly_new(d + 1);
  scope->poly_mulmod(m.get(), a.get(), b.get(), M);
  r.mulmod = to_naive(m);
  const kelbo::KeptFactor B = scope->factor_keep(b.get(), d + 1);
  scope->poly_mulmod_kept(m.get(), a.get(), B, M);
  r.kept = to_naive(m);
  return r;
}

TEST(MulTeam, HelpersGiveTheSameWords) {
  // Without the kernels a team takes, helpers leave products alone.
  if (!kelbo::cpu_probe().avx512ifma) GTEST_SKIP() << "no AVX-512 IFMA";
  for (uint32_t p : {support::kMidPrime, support::kMaxPrime}) {
    for (uint32_t d : {49000u, 49200u, 70000u}) {
      const Results one = compute(p, d, 1);
      for (unsigned threads : {2u, 3u, 8u}) {
        const Results many = compute(p, d, threads);
        const std::string what = "p=" + std::to_string(p) + " degree " + std::to_string(d) + ", " +
                                 std::to_string(threads) + " threads";
        EXPECT_EQ(many.product, one.product) << what;
        EXPECT_EQ(many.square, one.square) << what;
        EXPECT_EQ(many.mulmod, one.mulmod) << what;
        EXPECT_EQ(many.kept, one.kept) << what;
      }
    }
  }
}

}  // namespace

// Timings of the gcd of two random polynomials of degree n (gcd 1 almost
// always): the plain remainder sequence against the half-gcd, to set
// gcd_half_crossover and gcd_half_base.
//
// Every case builds the context and the engine for degree n, as factoring a
// polynomial of that degree would, and draws its operands from a fixed seed.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <string>

#include "engine/context.hpp"
#include "engine/engine.hpp"
#include "engine/poly_block.hpp"
#include "engine/workspace.hpp"
#include "kernels/cpu.hpp"

namespace {

using kelbo::Engine;
using kelbo::Polynomial;

// A polynomial of degree d with coefficients drawn uniformly from [0, p) and a
// nonzero leading coefficient.
Polynomial random_poly(std::mt19937_64& rng, uint32_t d, uint32_t p) {
  Polynomial a = kelbo::poly_new(d);
  std::uniform_int_distribution<uint32_t> coeff(0, p - 1);
  std::uniform_int_distribution<uint32_t> lead(1, p - 1);
  for (uint32_t i = 0; i < d; ++i) a[i] = coeff(rng);
  a[d] = lead(rng);
  a->deg = d;
  return a;
}

// The form a case times: range(2) = 0 for the plain remainder sequence,
// otherwise the half-gcd with that elimination base; range(2) = -1 for
// poly_gcd as it dispatches.
void BM_Gcd(benchmark::State& state) {
  const auto n = static_cast<uint32_t>(state.range(0));
  const auto p = static_cast<uint32_t>(state.range(1));
  const int64_t form = state.range(2);
  const auto ctx = kelbo::context_build(p, n, kelbo::cpu_probe());
  kelbo::Workspace ws;
  Engine e(*ctx, ws, n);
  std::mt19937_64 rng(4000 + n);
  Polynomial a = random_poly(rng, n, p);
  Polynomial b = random_poly(rng, n - 1, p);
  Polynomial dest = kelbo::poly_new(n);
  for (auto _ : state) {
    if (form == 0) e.poly_gcd_euclid(dest.get(), a.get(), b.get());
    else if (form < 0) e.poly_gcd(dest.get(), a.get(), b.get());
    else e.poly_gcd_half(dest.get(), a.get(), b.get(), static_cast<uint32_t>(form));
    benchmark::DoNotOptimize(dest[0]);
  }
  state.SetLabel(form == 0 ? "plain" : form < 0 ? "poly_gcd" : "half");
}

const int64_t primes[] = {3, 65521, 2147483647};

// Plain against the half-gcd with the default base and poly_gcd, n = 10 ..
// 10^5 (the plain form takes tens of seconds at 10^5).
void table_args(benchmark::internal::Benchmark* b) {
  const int64_t degrees[] = {10, 20, 30, 40, 50, 64, 100, 200, 300, 400, 500, 700, 1000, 3000, 10000, 30000, 100000};
  for (int64_t p : primes) {
    for (int64_t n : degrees) {
      b->Args({n, p, 0});
      b->Args({n, p, kelbo::gcd_half_base});
      b->Args({n, p, -1});
    }
  }
}

// The half-gcd's elimination base swept at degrees around the crossover.
const int64_t base_degrees[] = {64, 128, 256, 512, 1000, 3000, 10000};
const int64_t bases[] = {32, 64, 96, 128, 192, 256};
void base_args(benchmark::internal::Benchmark* b) {
  for (int64_t p : primes) {
    for (int64_t n : base_degrees) {
      b->Args({n, p, 0});
      for (int64_t base : bases) b->Args({n, p, base});
    }
  }
}

BENCHMARK(BM_Gcd)->Name("BM_Gcd")->Apply(table_args)->ArgNames({"deg", "p", "form"})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Gcd)->Name("BM_GcdBase")->Apply(base_args)->ArgNames({"deg", "p", "base"})->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

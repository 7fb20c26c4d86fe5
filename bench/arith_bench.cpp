// Timings of the engine's core arithmetic: products of both engines,
// remainders through a precomputed inverse, and modular composition.
//
// Every case sets up the field and the engine's workspace for the degree it
// measures, exactly as factoring one polynomial of that degree would, and
// draws its operands from a fixed seed.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <string>

#include "fft/fft_mul.hpp"
#include "field/field.hpp"
#include "field/poly_block.hpp"
#include "poly/engine.hpp"
#include "fft/karatsuba_mul.hpp"

namespace {

using kelbo::Engine;
using kelbo::KaratsubaMul;
using kelbo::Modulus;
using kelbo::Polynomial;
using kelbo::PrimalFftMul;

// A polynomial of degree d with coefficients drawn uniformly from [0, p) and a
// nonzero leading coefficient (1 when monic).
Polynomial random_poly(std::mt19937_64& rng, uint32_t d, uint32_t p, bool monic = false) {
  Polynomial a = kelbo::poly_new(d);
  std::uniform_int_distribution<uint32_t> coeff(0, p - 1);
  std::uniform_int_distribution<uint32_t> lead(1, p - 1);
  for (uint32_t i = 0; i < d; ++i) a[i] = coeff(rng);
  a[d] = monic ? 1 : lead(rng);
  a->deg = d;
  return a;
}

// The largest prime p with p^2 * N_max <= 2013265921 for degree D, that is the
// largest field in which "--fft" accepts a polynomial of degree D.
uint32_t largest_fft_prime(uint32_t D) {
  uint64_t n_max = 1;
  while (n_max <= 2 * uint64_t{D}) n_max <<= 1;
  for (uint64_t p = 44869; p >= 2; --p) {
    if (p * p * n_max > 2013265921u) continue;
    bool prime = true;
    for (uint64_t d = 2; d * d <= p; ++d) {
      if (p % d == 0) {
        prime = false;
        break;
      }
    }
    if (prime) return static_cast<uint32_t>(p);
  }
  return 2;
}

// An engine with its field and workspace for one benchmark case.
template <class Mul>
struct Setup {
  Engine<Mul> e;
  bool ok;
  Setup(uint32_t p, uint32_t D) : ok(e.workspace_init(kelbo::field_make(p), D, {})) {}
};

void label(benchmark::State& state, uint32_t p) { state.SetLabel("p=" + std::to_string(p)); }

// dest := a * b for two operands of degree D.
template <class Mul>
void run_mul(benchmark::State& state, uint32_t D, uint32_t p) {
  Setup<Mul> setup(p, D);
  if (!setup.ok) {
    state.SkipWithError("the engine refused this field and degree");
    return;
  }
  std::mt19937_64 rng(1000 + D);
  Polynomial a = random_poly(rng, D, p);
  Polynomial b = random_poly(rng, D, p);
  Polynomial dest = kelbo::poly_new(2 * D + 1);
  for (auto _ : state) {
    setup.e.poly_mul(dest.get(), a.get(), b.get());
    benchmark::DoNotOptimize(dest[0]);
  }
  label(state, p);
}

void BM_KaratsubaMul(benchmark::State& state) {
  run_mul<KaratsubaMul>(state, static_cast<uint32_t>(state.range(0)),
                        static_cast<uint32_t>(state.range(1)));
}

// dest := a mod f for a monic f of degree D and a of degree 2D - 1, the size
// of a product of two reduced polynomials.
void BM_KaratsubaRemPre(benchmark::State& state) {
  const auto D = static_cast<uint32_t>(state.range(0));
  const auto p = static_cast<uint32_t>(state.range(1));
  Setup<KaratsubaMul> setup(p, D);
  auto& E = setup.e;
  std::mt19937_64 rng(2000 + D);
  Polynomial f = random_poly(rng, D, p, true);
  Polynomial a = random_poly(rng, 2 * D - 1, p);
  Polynomial dest = kelbo::poly_new(2 * D);
  const Modulus M = E.modulus_build(f, 2 * D);
  for (auto _ : state) {
    E.poly_rem_pre(dest.get(), a.get(), M);
    benchmark::DoNotOptimize(dest[0]);
  }
  label(state, p);
}

// dest := g(h) mod f for a monic f of degree D and g, h of degree D - 1.
void BM_KaratsubaComposeMod(benchmark::State& state) {
  const auto D = static_cast<uint32_t>(state.range(0));
  const auto p = static_cast<uint32_t>(state.range(1));
  Setup<KaratsubaMul> setup(p, D);
  auto& E = setup.e;
  std::mt19937_64 rng(3000 + D);
  Polynomial f = random_poly(rng, D, p, true);
  Polynomial g = random_poly(rng, D - 1, p);
  Polynomial h = random_poly(rng, D - 1, p);
  Polynomial dest = kelbo::poly_new(D);
  const Modulus M = E.modulus_build(f, 2 * D);
  for (auto _ : state) {
    E.poly_compose_mod(dest.get(), g.get(), h.get(), M);
    benchmark::DoNotOptimize(dest[0]);
  }
  label(state, p);
}

// The two engines' products side by side, in the largest field that "--fft"
// accepts at each degree (range(1) = 0) and in GF(3) (range(1) = 3).
template <class Mul>
void BM_EngineMul(benchmark::State& state) {
  const auto D = static_cast<uint32_t>(state.range(0));
  const uint32_t p = state.range(1) == 0 ? largest_fft_prime(D) : static_cast<uint32_t>(state.range(1));
  run_mul<Mul>(state, D, p);
}

void karatsuba_args(benchmark::internal::Benchmark* b) {
  for (int64_t p : {65521, 2147483647}) {
    for (int64_t d : {10, 100, 1000, 10000}) b->Args({d, p});
  }
}

void engine_args(benchmark::internal::Benchmark* b) {
  for (int64_t p : {0, 3}) {
    for (int64_t d : {10, 100, 1000, 10000, 100000}) b->Args({d, p});
  }
}

BENCHMARK(BM_KaratsubaMul)->Apply(karatsuba_args)->ArgNames({"deg", "p"})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_KaratsubaRemPre)->Apply(karatsuba_args)->ArgNames({"deg", "p"})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_KaratsubaComposeMod)
    ->Apply(karatsuba_args)
    ->ArgNames({"deg", "p"})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(BM_EngineMul, KaratsubaMul)
    ->Apply(engine_args)
    ->ArgNames({"deg", "p"})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(BM_EngineMul, PrimalFftMul)
    ->Apply(engine_args)
    ->ArgNames({"deg", "p"})
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

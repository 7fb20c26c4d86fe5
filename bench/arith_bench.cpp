// Timings of the engines' arithmetic at degrees 10 to 10^5 over GF(3),
// GF(65521) and GF(2^31 - 1): products, remainders by each of their methods,
// products modulo f, compositions, Frobenius steps by each of their methods,
// and gcds, for the default engine and (where it takes the field) "--fft".
// The rows that force one method set the crossovers named in the code
// (rem_table_max_degree, comp_combine_per_product, transform_crossover).
//
// Every case sets up an engine's workspace for its degree, exactly as
// factoring one polynomial of that degree does, and draws its operands from a
// fixed seed.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <random>
#include <string>

#include "fft/fft_mul.hpp"
#include "fft/karatsuba_mul.hpp"
#include "field/field.hpp"
#include "field/poly_block.hpp"
#include "poly/compose.hpp"
#include "poly/engine.hpp"
#include "poly/frobenius.hpp"

namespace {

using kelbo::Engine;
using kelbo::KaratsubaMul;
using kelbo::Polynomial;
using kelbo::PrimalFftMul;

// A polynomial of degree d with coefficients drawn uniformly from [0, p) and a
// nonzero leading coefficient (1 when monic).
Polynomial random_poly(std::mt19937_64& rng, uint32_t d, uint32_t p, bool monic = false) {
  Polynomial a = kelbo::poly_new(d);
  for (uint32_t i = 0; i < d; ++i) a[i] = static_cast<uint32_t>(rng() % p);
  a[d] = monic ? 1 : 1 + static_cast<uint32_t>(rng() % (p - 1));
  a->deg = d;
  return a;
}

// An engine with its field and workspace for one case, f a monic divisor of
// degree D with its Modulus for products of two reduced polynomials, and two
// reduced operands.
template <class Mul>
struct Setup {
  Engine<Mul> e;
  bool ok;
  std::mt19937_64 rng;
  Polynomial f, a, b;
  std::optional<kelbo::Modulus> M;
  // The workspace is set up for degree W (at least D).
  Setup(uint32_t p, uint32_t D, uint32_t W = 0)
      : ok(e.workspace_init(kelbo::field_make(p), std::max(D, W), {})),
        rng(1000 + D),
        f(random_poly(rng, D, p, true)),
        a(random_poly(rng, D - 1, p)),
        b(random_poly(rng, D - 1, p)) {
    if (ok) M.emplace(e.modulus_build(f, 2 * D));
  }
};

uint32_t degree(const benchmark::State& s) { return static_cast<uint32_t>(s.range(0)); }
uint32_t prime(const benchmark::State& s) { return static_cast<uint32_t>(s.range(1)); }

template <class Mul>
bool usable(benchmark::State& state, const Setup<Mul>& s) {
  if (!s.ok) state.SkipWithError("the engine refused this field and degree");
  return s.ok;
}

// dest := a * b, both of degree D - 1.
template <class Mul>
void BM_Product(benchmark::State& state) {
  Setup<Mul> s(prime(state), degree(state));
  if (!usable(state, s)) return;
  Polynomial dest = kelbo::poly_new(2 * degree(state));
  for (auto _ : state) s.e.poly_mul(dest.get(), s.a.get(), s.b.get());
}

// dest := a b mod f, by whichever remainder the Modulus takes.
template <class Mul>
void BM_ProductModulo(benchmark::State& state) {
  Setup<Mul> s(prime(state), degree(state));
  if (!usable(state, s)) return;
  Polynomial dest = kelbo::poly_new(degree(state));
  for (auto _ : state) s.e.poly_mulmod(dest.get(), s.a.get(), s.b.get(), *s.M);
}

// dest := (a b) mod f by one remainder method (range(2): 0 through the
// inverse, 1 the table of powers, 2 the kept spectra; a method the Modulus
// cannot take is skipped).
template <class Mul>
void BM_Remainder(benchmark::State& state) {
  Setup<Mul> s(prime(state), degree(state));
  if (!usable(state, s)) return;
  kelbo::Modulus& M = *s.M;
  const int method = static_cast<int>(state.range(2));
  if (method == 1 && M.powers.empty()) {
    if (degree(state) < 2) return state.SkipWithError("no table below degree 2");
    kelbo::rem_table_build(s.e.field, M.powers, M.g.get());
  }
  if (method != 1) M.powers.clear();
  if (method == 2 && M.spectra.empty()) Mul::keep_spectra(s.e, M);
  if (method == 2 && M.spectra.empty()) return state.SkipWithError("no spectra at this degree");
  if (method != 2) M.spectra.clear();
  Polynomial ab = kelbo::poly_new(2 * degree(state));
  s.e.poly_mul(ab.get(), s.a.get(), s.b.get());
  Polynomial dest = kelbo::poly_new(2 * degree(state));
  for (auto _ : state) s.e.poly_rem_pre(dest.get(), ab.get(), M);
}

// dest := g(h) mod f through a kept table of steps ceil_sqrt(D) * range(2),
// deg g = deg h = D - 1; the table is built once, outside the timing.
template <class Mul>
void BM_ComposeKept(benchmark::State& state) {
  Setup<Mul> s(prime(state), degree(state));
  if (!usable(state, s)) return;
  const uint32_t m = kelbo::ceil_sqrt(degree(state)) * static_cast<uint32_t>(state.range(2));
  const kelbo::CompositionTable T = kelbo::comp_table_build(s.e, s.b, *s.M, m);
  Polynomial dest = kelbo::poly_new(degree(state));
  for (auto _ : state) kelbo::poly_compose_table(s.e, dest.get(), s.a.get(), T, *s.M);
  state.counters["steps"] = m;
}

// One step of the Frobenius map, g -> g^p mod f, by powering (range(2) = 0) or
// through a kept composition table (1), the two ways frobenius_prepare picks
// between.
template <class Mul>
void BM_FrobeniusStep(benchmark::State& state) {
  Setup<Mul> s(prime(state), degree(state));
  if (!usable(state, s)) return;
  Polynomial xp = kelbo::poly_new(degree(state));
  s.e.poly_powmod(xp.get(), s.e.x.get(), prime(state), *s.M);
  kelbo::FrobeniusPower F;
  F.k = 1;
  F.by_powering = state.range(2) == 0;
  if (!F.by_powering) F.table = kelbo::comp_table_build(s.e, xp, *s.M, kelbo::comp_steps_for(degree(state), 8));
  Polynomial dest = kelbo::poly_new(degree(state));
  for (auto _ : state) s.e.frobenius_apply(dest.get(), s.a.get(), F, *s.M);
}

// The Modulus of f for dividends up to degree L = D + range(2): the reversed
// inverse to L - D + 1 terms and the remainder set-up.
template <class Mul>
void BM_ModulusBuild(benchmark::State& state) {
  const uint32_t L = degree(state) + static_cast<uint32_t>(state.range(2));
  Setup<Mul> s(prime(state), degree(state), L);
  if (!usable(state, s)) return;
  for (auto _ : state) benchmark::DoNotOptimize(s.e.modulus_build(s.f, L));
}

// dest := (a f) / f for a of degree range(2): an exact quotient of degree
// range(2) by a divisor of degree D.
template <class Mul>
void BM_DivExact(benchmark::State& state) {
  Setup<Mul> s(prime(state), degree(state), static_cast<uint32_t>(state.range(2)));
  if (!usable(state, s)) return;
  Polynomial q = random_poly(s.rng, static_cast<uint32_t>(state.range(2)), prime(state));
  Polynomial f = random_poly(s.rng, degree(state), prime(state));
  Polynomial qf = kelbo::poly_new(q->deg + f->deg);
  s.e.poly_mul(qf.get(), q.get(), f.get());
  Polynomial dest = kelbo::poly_new(q->deg);
  for (auto _ : state) s.e.poly_div_exact(dest.get(), qf.get(), f.get());
}

// dest := gcd(a, b) of two random polynomials of degree D - 1.
template <class Mul>
void BM_Gcd(benchmark::State& state) {
  Setup<Mul> s(prime(state), degree(state));
  if (!usable(state, s)) return;
  Polynomial dest = kelbo::poly_new(degree(state));
  for (auto _ : state) s.e.poly_gcd(dest.get(), s.a.get(), s.b.get());
}

void grid(benchmark::internal::Benchmark* b) {
  for (int64_t p : {3, 65521, 2147483647})
    for (int64_t d : {10, 30, 100, 300, 1000, 3000, 10000, 30000, 100000}) b->Args({d, p});
}

void grid_methods(benchmark::internal::Benchmark* b, std::initializer_list<int64_t> methods, int64_t top) {
  for (int64_t p : {3, 65521, 2147483647})
    for (int64_t d : {8, 16, 32, 48, 64, 96, 128, 256, 1000, 3000, 10000, 30000, 100000})
      if (d <= top)
        for (int64_t m : methods) b->Args({d, p, m});
}

BENCHMARK_TEMPLATE(BM_Product, KaratsubaMul)->Apply(grid)->ArgNames({"deg", "p"})->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(BM_Product, PrimalFftMul)->Apply(grid)->ArgNames({"deg", "p"})->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(BM_ProductModulo, KaratsubaMul)->Apply(grid)->ArgNames({"deg", "p"})->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(BM_Remainder, KaratsubaMul)
    ->Apply([](auto* b) { grid_methods(b, {0, 1, 2}, 100000); })
    ->ArgNames({"deg", "p", "method"})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(BM_ComposeKept, KaratsubaMul)
    ->Apply([](auto* b) { grid_methods(b, {1, 2}, 10000); })
    ->ArgNames({"deg", "p", "steps_x"})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(BM_FrobeniusStep, KaratsubaMul)
    ->Apply([](auto* b) { grid_methods(b, {0, 1}, 10000); })
    ->ArgNames({"deg", "p", "compose"})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(BM_ModulusBuild, KaratsubaMul)
    ->Apply([](auto* b) {
      for (int64_t p : {3, 65521, 2147483647})
        for (int64_t d : {4, 20, 100, 1000})
          for (int64_t q : {8, 16, 32, 48, 64, 96, 128, 192, 256}) b->Args({d, p, q});
    })
    ->ArgNames({"deg", "p", "extra"})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(BM_DivExact, KaratsubaMul)
    ->Apply([](auto* b) {
      for (int64_t p : {3, 65521, 2147483647})
        for (int64_t d : {4, 16, 24, 32, 48, 64, 100, 1000})
          for (int64_t q : {4, 16, 24, 32, 48, 64, 100, 1000}) b->Args({d, p, q});
    })
    ->ArgNames({"deg", "p", "quot"})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(BM_Gcd, KaratsubaMul)->Apply(grid)->ArgNames({"deg", "p"})->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

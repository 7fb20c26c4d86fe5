// Timings of the engine's arithmetic at degrees 10 to 10^5 over GF(3),
// GF(65521) and GF(2^31 - 1): products, remainders by each of their methods,
// products modulo f, compositions, Frobenius steps by each of their methods,
// and gcds. The rows that force one method set the crossovers named in the
// code (rem_table_max_degree, comp_combine_per_product, transform_crossover).
//
// Every case builds a context and a workspace for its degree, exactly as
// factoring one polynomial of that degree does, and draws its operands from a
// fixed seed.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "engine/context.hpp"
#include "engine/engine.hpp"
#include "engine/frobenius.hpp"
#include "engine/modulus_transforms.hpp"
#include "engine/poly_block.hpp"
#include "engine/workspace.hpp"
#include "kernels/comp_combine.hpp"
#include "kernels/cpu.hpp"
#include "kernels/field.hpp"
#include "kernels/mul_rows.hpp"
#include "kernels/mul_schoolbook.hpp"
#include "kernels/rem_table.hpp"

namespace {

using kelbo::Engine;
using kelbo::Polynomial;

// A polynomial of degree d with coefficients drawn uniformly from [0, p) and a
// nonzero leading coefficient (1 when monic).
Polynomial random_poly(std::mt19937_64& rng, uint32_t d, uint32_t p, bool monic = false) {
  Polynomial a = kelbo::poly_new(d);
  for (uint32_t i = 0; i < d; ++i) a[i] = static_cast<uint32_t>(rng() % p);
  a[d] = monic ? 1 : 1 + static_cast<uint32_t>(rng() % (p - 1));
  a->deg = d;
  return a;
}

// The engine with its context and workspace for one case, f a monic divisor
// of degree D with its Modulus for products of two reduced polynomials, and
// two reduced operands.
struct Setup {
  std::unique_ptr<const kelbo::Context> ctx;
  kelbo::Workspace ws;
  Engine e;
  std::mt19937_64 rng;
  Polynomial f, a, b;
  std::optional<kelbo::Modulus> M;
  // The context and the engine are made for degree W (at least D).
  Setup(uint32_t p, uint32_t D, uint32_t W = 0)
      : ctx(kelbo::context_build(p, std::max(D, W), kelbo::cpu_probe())),
        e(*ctx, ws, std::max(D, W)),
        rng(1000 + D),
        f(random_poly(rng, D, p, true)),
        a(random_poly(rng, D - 1, p)),
        b(random_poly(rng, D - 1, p)) {
    M.emplace(e.modulus_build(f, 2 * D));
  }
};

uint32_t degree(const benchmark::State& s) { return static_cast<uint32_t>(s.range(0)); }
uint32_t prime(const benchmark::State& s) { return static_cast<uint32_t>(s.range(1)); }

// dest := a * b, both of degree D - 1.
void BM_Product(benchmark::State& state) {
  Setup s(prime(state), degree(state));
  Polynomial dest = kelbo::poly_new(2 * degree(state));
  for (auto _ : state) s.e.poly_mul(dest.get(), s.a.get(), s.b.get());
}

// dest := a b mod f, by whichever remainder the Modulus takes.
void BM_ProductModulo(benchmark::State& state) {
  Setup s(prime(state), degree(state));
  Polynomial dest = kelbo::poly_new(degree(state));
  for (auto _ : state) s.e.poly_mulmod(dest.get(), s.a.get(), s.b.get(), *s.M);
}

// dest := (a b) mod f by one remainder method (range(2): 0 through the
// inverse, 1 the table of powers, 2 the kept spectra; a method the Modulus
// cannot take is skipped).
void BM_Remainder(benchmark::State& state) {
  const int method = static_cast<int>(state.range(2));
  // The table holds about D^2 words: 400 MB at D = 10^4, 40 GB at 10^5.
  if (method == 1 && degree(state) > 10000) return state.SkipWithError("table of powers too large");
  Setup s(prime(state), degree(state));
  kelbo::Modulus& M = *s.M;
  if (method == 1 && M.powers.empty()) {
    if (degree(state) < 2) return state.SkipWithError("no table below degree 2");
    kelbo::rem_table_build(s.e.field, M.powers, M.g->coeffs(), M.g->deg);
  }
  if (method != 1) M.powers.clear();
  if (method == 2 && M.spectra.words.empty())
    kelbo::modulus_keep_spectra(s.e.field, s.ctx->tables, s.ws.arena, M.spectra, M.g.get(), M.v.get(), M.L);
  if (method == 2 && M.spectra.words.empty()) return state.SkipWithError("no spectra at this degree");
  if (method != 2) M.spectra = {};
  Polynomial ab = kelbo::poly_new(2 * degree(state));
  s.e.poly_mul(ab.get(), s.a.get(), s.b.get());
  Polynomial dest = kelbo::poly_new(2 * degree(state));
  for (auto _ : state) s.e.poly_rem_pre(dest.get(), ab.get(), M);
}

// dest := g(h) mod f through a kept table of steps ceil_sqrt(D) * range(2),
// deg g = deg h = D - 1; the table is built once, outside the timing.
void BM_ComposeKept(benchmark::State& state) {
  Setup s(prime(state), degree(state));
  const uint32_t m = kelbo::ceil_sqrt(degree(state)) * static_cast<uint32_t>(state.range(2));
  const kelbo::CompositionTable T = s.e.comp_table_build(s.b, *s.M, m);
  Polynomial dest = kelbo::poly_new(degree(state));
  for (auto _ : state) s.e.poly_compose_table(dest.get(), s.a.get(), T, *s.M);
  state.counters["steps"] = m;
}

// The kernels of one form (0 portable, 1 AVX2, 2 AVX-512 with 52-bit
// multiply-adds), or none where the processor lacks it.
std::optional<kelbo::GfpKernels> combine_form(int64_t form) {
  const kelbo::CpuFeatures probe = kelbo::cpu_probe();
  kelbo::CpuFeatures K;
  if (form >= 1) K.avx2 = probe.avx2;
  if (form >= 2) K.avx512ifma = probe.avx512ifma;
  if ((form >= 1 && !K.avx2) || (form >= 2 && !K.avx512ifma)) return std::nullopt;
  return kelbo::gfp_kernels_for(K);
}

// The combinations of one composition: the groups of a reduced g of n
// coefficients with a table of m rows of random entries (Word wide), in
// batches as the composition takes them.
template <class Word>
void combine_groups(benchmark::State& state, const kelbo::GfpKernels& kernels, uint32_t p, uint32_t n, uint32_t m) {
  const kelbo::Field F = kelbo::field_make(p);
  std::mt19937_64 rng(77);
  std::vector<Word> B(kelbo::comp_table_words(m, n));
  std::vector<uint32_t> g(n), row(n);
  for (uint32_t j = 0; j < m; ++j) {
    for (auto& c : row) c = static_cast<uint32_t>(rng() % p);
    kelbo::comp_table_put_row(B.data(), m, n, j, row.data(), n);
  }
  for (auto& c : g) c = static_cast<uint32_t>(rng() % p);
  const uint32_t groups = (n - 1) / m + 1, batch = kelbo::comp_batch_groups(n);
  std::vector<uint32_t> C(batch * kelbo::comp_padded(n));
  for (auto _ : state) {
    for (uint32_t low = 0; low < groups; low += batch) {
      const uint32_t rows = std::min(batch, groups - low);
      const uint32_t full = (low + rows) * m > n ? rows - 1 : rows;
      if (full) kelbo::comp_combine(F, kernels, C.data(), g.data() + low * m, full, m, B.data(), m, n);
      if (full < rows) {
        const uint32_t start = (low + rows - 1) * m;
        kelbo::comp_combine(F, kernels, C.data(), g.data() + start, 1, n - start, B.data(), m, n);
      }
      benchmark::DoNotOptimize(C.data());
    }
  }
  state.counters["products_per_ns"] =
      benchmark::Counter(static_cast<double>(n) * n * state.iterations() / 1e9, benchmark::Counter::kIsRate);
  state.counters["table_MB"] = static_cast<double>(B.size() * sizeof(Word)) / 1e6;
}

// The matrix step of one composition alone, ceil_sqrt(D) steps, by one form
// of comp_combine (range(2)) over the table the field takes. Against
// BM_ProductModulo it sets the combinations' costs of the lines in
// kernels/gfp_kernels.cpp.
void BM_CompCombine(benchmark::State& state) {
  const uint32_t n = degree(state), p = prime(state), m = kelbo::ceil_sqrt(n);
  const std::optional<kelbo::GfpKernels> kernels = combine_form(state.range(2));
  if (!kernels) return state.SkipWithError("the processor lacks this form");
  if (kelbo::comp_rows16(p)) {
    combine_groups<uint16_t>(state, *kernels, p, n, m);
  } else {
    combine_groups<uint32_t>(state, *kernels, p, n, m);
  }
}

// The same over GF(65521) with tables of 32-bit (range(2) = 32) or 16-bit
// words (16) and range(3) steps: at the steps the table's bound allows each
// width at large degrees, the two widths' combinations per product.
void BM_CompCombineWidth(benchmark::State& state) {
  const uint32_t n = degree(state), m = static_cast<uint32_t>(state.range(3));
  const std::optional<kelbo::GfpKernels> kernels = combine_form(state.range(1));
  if (!kernels) return state.SkipWithError("the processor lacks this form");
  if (state.range(2) == 16) {
    combine_groups<uint16_t>(state, *kernels, 65521, n, m);
  } else {
    combine_groups<uint32_t>(state, *kernels, 65521, n, m);
  }
}

// One step of the Frobenius map, g -> g^p mod f, by powering (range(2) = 0) or
// through a kept composition table (1), the two ways frobenius_prepare picks
// between.
void BM_FrobeniusStep(benchmark::State& state) {
  Setup s(prime(state), degree(state));
  Polynomial xp = kelbo::poly_new(degree(state));
  s.e.poly_powmod(xp.get(), s.e.x(), prime(state), *s.M);
  kelbo::FrobeniusPower F;
  F.k = 1;
  F.by_powering = state.range(2) == 0;
  const uint32_t m = kelbo::comp_steps_for(degree(state), 8, kelbo::comp_rows16(prime(state)));
  if (!F.by_powering) F.table = s.e.comp_table_build(xp, *s.M, m);
  Polynomial dest = kelbo::poly_new(degree(state));
  for (auto _ : state) s.e.frobenius_apply(dest.get(), s.a.get(), F, *s.M);
}

// The Modulus of f for dividends up to degree L = D + range(2): the reversed
// inverse to L - D + 1 terms and the remainder set-up.
void BM_ModulusBuild(benchmark::State& state) {
  const uint32_t L = degree(state) + static_cast<uint32_t>(state.range(2));
  Setup s(prime(state), degree(state), L);
  for (auto _ : state) benchmark::DoNotOptimize(s.e.modulus_build(s.f, L));
}

// dest := (a f) / f for a of degree range(2): an exact quotient of degree
// range(2) by a divisor of degree D.
void BM_DivExact(benchmark::State& state) {
  Setup s(prime(state), degree(state), static_cast<uint32_t>(state.range(2)));
  Polynomial q = random_poly(s.rng, static_cast<uint32_t>(state.range(2)), prime(state));
  Polynomial f = random_poly(s.rng, degree(state), prime(state));
  Polynomial qf = kelbo::poly_new(q->deg + f->deg);
  s.e.poly_mul(qf.get(), q.get(), f.get());
  Polynomial dest = kelbo::poly_new(q->deg);
  for (auto _ : state) s.e.poly_div_exact(dest.get(), qf.get(), f.get());
}

// dest := gcd(a, b) of two random polynomials of degree D - 1.
void BM_Gcd(benchmark::State& state) {
  Setup s(prime(state), degree(state));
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

// Short products and squares on AVX2 by rows (form 0) or by blocks of sums
// (form 1), both operands of degree D: sets rows_from_degree_max.
void BM_ShortProduct(benchmark::State& state) {
  const uint32_t D = static_cast<uint32_t>(state.range(0));
  const uint32_t p = static_cast<uint32_t>(state.range(1));
  const bool blocks = state.range(2) != 0, square = state.range(3) != 0;
  if (!kelbo::cpu_probe().avx2) {
    state.SkipWithError("no AVX2");
    return;
  }
  const kelbo::Field F = kelbo::field_make(p);
  std::mt19937_64 rng(D + p);
  const Polynomial a = random_poly(rng, D, p), b = square ? a : random_poly(rng, D, p);
  std::vector<uint32_t> z(2 * D + 1);
  const uint64_t top = static_cast<uint64_t>(p - 1) * (p - 1);
  const bool wide = top != 0 && D + 1 > ~uint64_t{0} / top;
  for (auto _ : state) {
    if (blocks) {
      kelbo::schoolbook_avx2(F, z.data(), a->coeffs(), D, b->coeffs(), D, wide);
    } else if (square) {
      kelbo::sqr_rows_avx2(F, z.data(), a->coeffs(), D, wide);
    } else {
      kelbo::mul_rows_avx2(F, z.data(), a->coeffs(), D, b->coeffs(), D, wide);
    }
    benchmark::DoNotOptimize(z.data());
  }
}

void short_args(benchmark::internal::Benchmark* b) {
  for (int p : {3, 65521, 2147483647})
    for (int D : {6, 8, 10, 12, 16, 20, 32, 40, 48, 56, 63})
      for (int blocks : {0, 1})
        for (int square : {0, 1}) b->Args({D, p, blocks, square});
}

BENCHMARK(BM_ShortProduct)->Apply(short_args)->ArgNames({"deg", "p", "blocks", "square"});
BENCHMARK(BM_Product)->Apply(grid)->ArgNames({"deg", "p"})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ProductModulo)->Apply(grid)->ArgNames({"deg", "p"})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Remainder)
    ->Apply([](auto* b) { grid_methods(b, {0, 1, 2}, 100000); })
    ->ArgNames({"deg", "p", "method"})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ComposeKept)
    ->Apply([](auto* b) { grid_methods(b, {1, 2, 4}, 30000); })
    ->ArgNames({"deg", "p", "steps_x"})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CompCombine)
    ->Apply([](auto* b) { grid_methods(b, {0, 1, 2}, 30000); })
    ->ArgNames({"deg", "p", "form"})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CompCombineWidth)
    ->Apply([](auto* b) {
      for (int64_t form : {0, 1, 2})
        for (int64_t bits : {32, 16}) {
          b->Args({2000, form, bits, 90});
          b->Args({5000, form, bits, 142});
          b->Args({10000, form, bits, 200});
          b->Args({20000, form, bits, 284});
          b->Args({30000, form, bits, 174});
          b->Args({30000, form, bits, 279});
          b->Args({30000, form, bits, 348});
          b->Args({100000, form, bits, 448});
          b->Args({100000, form, bits, 634});
        }
    })
    ->ArgNames({"deg", "form", "bits", "steps"})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FrobeniusStep)
    ->Apply([](auto* b) { grid_methods(b, {0, 1}, 10000); })
    ->ArgNames({"deg", "p", "compose"})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ModulusBuild)
    ->Apply([](auto* b) {
      for (int64_t p : {3, 65521, 2147483647})
        for (int64_t d : {4, 20, 100, 1000})
          for (int64_t q : {8, 16, 32, 48, 64, 96, 128, 192, 256}) b->Args({d, p, q});
    })
    ->ArgNames({"deg", "p", "extra"})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DivExact)
    ->Apply([](auto* b) {
      for (int64_t p : {3, 65521, 2147483647})
        for (int64_t d : {4, 16, 24, 32, 48, 64, 100, 1000})
          for (int64_t q : {4, 16, 24, 32, 48, 64, 100, 1000}) b->Args({d, p, q});
    })
    ->ArgNames({"deg", "p", "quot"})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Gcd)->Apply(grid)->ArgNames({"deg", "p"})->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

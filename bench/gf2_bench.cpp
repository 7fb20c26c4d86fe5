// Timings of packed GF(2)[x] arithmetic: products, squares, products and
// squares modulo f, modulus set-up and gcds at 10^3, 10^4 and 10^5 bits in
// every form this processor runs (label: vpclmul512, vpclmul, pclmul, portable), and the
// sweeps behind the crossovers in src/gf2/gf2_kernel.cpp:
//
//   BM_Gf2MulKaratsubaWords/words/form/cut   products of two `words`-word operands, Karatsuba
//                                             from `cut` words (0: schoolbook only)
//   BM_Gf2MulToomWords/words/form/cut        the same, Toom-3 from `cut` words (0: never)
//   BM_Gf2MulmodShiftBits/n/form/0|1         mulmod at degree n dividing by shifts (0) or the inverse (1)
//   BM_Gf2GcdLehmerWords/bits/form/w         gcd with top-word rounds from w words (0: plain Euclid)
//   BM_Gf2GcdHalfGcdWords/bits/form/w        gcd with half-gcd steps from w words (0: never)
//   BM_Gf2MulmodThreads/bits/threads/split   the engine's product modulo f on a pool of `threads`, its
//                                             products split among them (1) or not (0)
//
// Operands are random from fixed seeds, of exactly the degree named (bits -
// 1); a modulus is random of degree `bits`. Each case runs five times and
// reports the median and the fastest run; on a shared machine compare cases
// run in one go with --benchmark_enable_random_interleaving=true.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "engine/thread_pool.hpp"
#include "engine/workspace.hpp"
#include "gf2/gf2_engine.hpp"
#include "gf2/gf2_gcd.hpp"
#include "gf2/gf2_kernel.hpp"
#include "gf2/gf2_modulus.hpp"
#include "gf2/gf2_mul.hpp"
#include "gf2/gf2_poly.hpp"
#include "kernels/cpu.hpp"

namespace {

using kelbo::Gf2Kernel;
using Words = std::vector<uint64_t>;

Words random_words(std::mt19937_64& rng, std::size_t bits) {
  Words w(kelbo::gf2_words_of_bits(bits));
  for (auto& x : w) x = rng();
  w.back() &= kelbo::gf2_top_mask(bits);
  w.back() |= uint64_t{1} << ((bits - 1) % 64);
  return w;
}

// Arg 1: the form (0 portable, 1 PCLMULQDQ, 2 VPCLMULQDQ, 3 VPCLMULQDQ on 512 bits) with its crossovers.
bool pick(benchmark::State& state, Gf2Kernel& k) {
  const auto form = static_cast<kelbo::Gf2Form>(state.range(1));
  if (!kelbo::gf2_form_runs(kelbo::cpu_probe(), form)) {
    state.SkipWithError("this processor does not run that form");
    return false;
  }
  k = kelbo::gf2_kernel_of(form);
  state.SetLabel(kelbo::gf2_form_name(form));
  return true;
}

void BM_Gf2Mul(benchmark::State& state) {
  Gf2Kernel k;
  if (!pick(state, k)) return;
  std::mt19937_64 rng(1);
  const std::size_t bits = static_cast<std::size_t>(state.range(0));
  const Words a = random_words(rng, bits), b = random_words(rng, bits);
  Words z(2 * a.size()), s(kelbo::gf2_mul_scratch_words(a.size(), b.size()));
  for (auto _ : state) {
    kelbo::gf2_mul(z.data(), a.data(), a.size(), b.data(), b.size(), s.data(), k);
    benchmark::DoNotOptimize(z.data());
  }
}

void BM_Gf2Sqr(benchmark::State& state) {
  Gf2Kernel k;
  if (!pick(state, k)) return;
  std::mt19937_64 rng(2);
  const Words a = random_words(rng, static_cast<std::size_t>(state.range(0)));
  Words z(2 * a.size());
  for (auto _ : state) {
    kelbo::gf2_sqr(z.data(), a.data(), a.size(), k);
    benchmark::DoNotOptimize(z.data());
  }
}

struct ModSetup {
  Words storage, scratch, a, b, z;
  kelbo::Gf2Modulus M;
  ModSetup(std::size_t n, const Gf2Kernel& k) {
    std::mt19937_64 rng(3);
    const Words f = random_words(rng, n + 1);
    storage.resize(kelbo::gf2_modulus_words(n));
    Words bs(kelbo::gf2_modulus_build_scratch_words(n));
    kelbo::gf2_modulus_build(M, storage.data(), f.data(), f.size(), bs.data(), k);
    scratch.resize(kelbo::gf2_modulus_scratch_words(n));
    a = random_words(rng, n);
    b = random_words(rng, n);
    z.resize(M.rw);
  }
};

void BM_Gf2Mulmod(benchmark::State& state) {
  Gf2Kernel k;
  if (!pick(state, k)) return;
  ModSetup m(static_cast<std::size_t>(state.range(0)), k);
  for (auto _ : state) {
    kelbo::gf2_mulmod(m.z.data(), m.a.data(), m.b.data(), m.M, m.scratch.data());
    benchmark::DoNotOptimize(m.z.data());
  }
}

void BM_Gf2Sqrmod(benchmark::State& state) {
  Gf2Kernel k;
  if (!pick(state, k)) return;
  ModSetup m(static_cast<std::size_t>(state.range(0)), k);
  for (auto _ : state) {
    kelbo::gf2_sqrmod(m.z.data(), m.a.data(), m.M, m.scratch.data());
    benchmark::DoNotOptimize(m.z.data());
  }
}

void BM_Gf2ModulusBuild(benchmark::State& state) {
  Gf2Kernel k;
  if (!pick(state, k)) return;
  const std::size_t n = static_cast<std::size_t>(state.range(0));
  std::mt19937_64 rng(4);
  const Words f = random_words(rng, n + 1);
  Words storage(kelbo::gf2_modulus_words(n)), bs(kelbo::gf2_modulus_build_scratch_words(n));
  kelbo::Gf2Modulus M;
  for (auto _ : state) {
    kelbo::gf2_modulus_build(M, storage.data(), f.data(), f.size(), bs.data(), k);
    benchmark::DoNotOptimize(storage.data());
  }
}

// gcd of two random polynomials of the same degree (most often 1).
void BM_Gf2Gcd(benchmark::State& state) {
  Gf2Kernel k;
  if (!pick(state, k)) return;
  std::mt19937_64 rng(5);
  const std::size_t bits = static_cast<std::size_t>(state.range(0));
  const Words a = random_words(rng, bits), b = random_words(rng, bits);
  Words z(a.size()), s(kelbo::gf2_gcd_scratch_words(a.size(), b.size()));
  for (auto _ : state) {
    benchmark::DoNotOptimize(kelbo::gf2_gcd(z.data(), a.data(), a.size(), b.data(), b.size(), s.data(), k));
  }
}

// Crossover sweeps. Arg 0: words or bits; arg 1: the form; arg 2: the
// crossover tried (0 for "never").

std::size_t crossover(benchmark::State& state) {
  return state.range(2) == 0 ? SIZE_MAX : static_cast<std::size_t>(state.range(2));
}

// One balanced product of range(0) words with one crossover of the kernel set
// to range(2) words.
void gf2_mul_with_crossover(benchmark::State& state, std::size_t Gf2Kernel::*words) {
  Gf2Kernel k;
  if (!pick(state, k)) return;
  k.*words = crossover(state);
  std::mt19937_64 rng(6);
  const std::size_t n = static_cast<std::size_t>(state.range(0));
  const Words a = random_words(rng, 64 * n), b = random_words(rng, 64 * n);
  Words z(2 * n), s(kelbo::gf2_mul_scratch_words(n, n));
  for (auto _ : state) {
    kelbo::gf2_mul(z.data(), a.data(), n, b.data(), n, s.data(), k);
    benchmark::DoNotOptimize(z.data());
  }
}

void BM_Gf2MulKaratsubaWords(benchmark::State& state) { gf2_mul_with_crossover(state, &Gf2Kernel::karatsuba_words); }

void BM_Gf2MulToomWords(benchmark::State& state) { gf2_mul_with_crossover(state, &Gf2Kernel::toom_words); }

void BM_Gf2MulmodShiftBits(benchmark::State& state) {
  Gf2Kernel k;
  if (!pick(state, k)) return;
  k.shift_rem_bits = crossover(state);
  ModSetup m(static_cast<std::size_t>(state.range(0)), k);
  for (auto _ : state) {
    kelbo::gf2_mulmod(m.z.data(), m.a.data(), m.b.data(), m.M, m.scratch.data());
    benchmark::DoNotOptimize(m.z.data());
  }
}

// The gcd of two random operands of range(0) bits, with one crossover of k
// set from the benchmark's arguments.
void run_gcd(benchmark::State& state, const Gf2Kernel& k) {
  std::mt19937_64 rng(7);
  const std::size_t bits = static_cast<std::size_t>(state.range(0));
  const Words a = random_words(rng, bits), b = random_words(rng, bits);
  Words z(a.size()), s(kelbo::gf2_gcd_scratch_words(a.size(), b.size()));
  for (auto _ : state) {
    benchmark::DoNotOptimize(kelbo::gf2_gcd(z.data(), a.data(), a.size(), b.data(), b.size(), s.data(), k));
  }
}

void BM_Gf2GcdLehmerWords(benchmark::State& state) {
  Gf2Kernel k;
  if (!pick(state, k)) return;
  k.lehmer_words = crossover(state);
  run_gcd(state, k);
}

void BM_Gf2GcdHalfGcdWords(benchmark::State& state) {
  Gf2Kernel k;
  if (!pick(state, k)) return;
  k.half_gcd_words = crossover(state);
  run_gcd(state, k);
}

// The fastest form, its products split from every size (or never), on a
// pool of the given threads.
void BM_Gf2MulmodThreads(benchmark::State& state) {
  const uint32_t bits = static_cast<uint32_t>(state.range(0));
  const unsigned threads = static_cast<unsigned>(state.range(1));
  Gf2Kernel k = kelbo::gf2_kernel_for(kelbo::cpu_probe());
  k.split_words = state.range(2) ? 2 : SIZE_MAX;
  const auto ctx = kelbo::gf2_context_build(k);
  kelbo::ThreadPool pool(threads);
  kelbo::Workspace ws;
  kelbo::Gf2Engine e(*ctx, ws, 2 * bits, kelbo::ViewShare{&pool, threads - 1, nullptr});
  std::mt19937_64 rng(5);
  auto block = [&](const Words& w, uint32_t deg) {
    kelbo::Gf2Poly p = e.poly_new(deg);
    std::copy(w.begin(), w.end(), kelbo::gf2_words(p.get()));
    p->deg = deg;
    return p;
  };
  const kelbo::Gf2Poly f = block(random_words(rng, bits + 1), bits);
  const kelbo::Gf2Poly a = block(random_words(rng, bits), bits - 1), b = block(random_words(rng, bits), bits - 1);
  const auto M = e.modulus_build(f, 2 * bits);
  kelbo::Gf2Poly z = e.poly_new(bits);
  for (auto _ : state) {
    e.poly_mulmod(z.get(), a.get(), b.get(), M);
    benchmark::DoNotOptimize(z.get());
  }
}

// The machine may be shared: repeat each case and report the fastest run
// beside the median.
void repeated(benchmark::internal::Benchmark* b) {
  b->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);
  b->ComputeStatistics("min", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); });
}


void sizes(benchmark::internal::Benchmark* b) {
  repeated(b);
  for (int form : {3, 2, 1, 0})
    for (int bits : {1000, 10000, 100000}) b->Args({bits, form});
}

}  // namespace

BENCHMARK(BM_Gf2Mul)->Apply(sizes);
BENCHMARK(BM_Gf2Sqr)->Apply(sizes);
BENCHMARK(BM_Gf2Mulmod)->Apply(sizes);
BENCHMARK(BM_Gf2Sqrmod)->Apply(sizes);
BENCHMARK(BM_Gf2ModulusBuild)->Apply(sizes);
BENCHMARK(BM_Gf2Gcd)->Apply(sizes);
BENCHMARK(BM_Gf2MulKaratsubaWords)
    ->ArgsProduct({{8, 16, 32, 64, 157, 1563, 15625},
                   {3, 2, 1, 0},
                   {0, 4, 6, 8, 12, 16, 20, 24, 28, 32, 40, 48, 64, 96, 128}})
    ->Apply(repeated);
BENCHMARK(BM_Gf2MulToomWords)
    ->ArgsProduct({{157, 500, 1563, 5000, 15625}, {3, 2, 1, 0}, {0, 64, 128, 256, 512, 1024, 2048}})
    ->Apply(repeated);
BENCHMARK(BM_Gf2MulmodShiftBits)
    ->ArgsProduct({{16, 32, 63, 64, 100, 128, 192, 256, 512}, {2, 1, 0}, {0, 1}})
    ->Apply(repeated);
BENCHMARK(BM_Gf2GcdHalfGcdWords)
    ->ArgsProduct({{10000, 100000, 300000, 600000, 1000000}, {2, 1, 0}, {0, 16, 64, 256, 1024}})
    ->Apply(repeated);
BENCHMARK(BM_Gf2MulmodThreads)
    ->ArgsProduct({{4000, 8000, 16000, 32000, 64000, 100000, 300000, 600000, 1000000}, {2, 3, 8}, {0, 1}})
    ->Apply(repeated);
BENCHMARK(BM_Gf2GcdLehmerWords)
    ->ArgsProduct({{128, 192, 256, 512, 1000, 10000}, {2, 1, 0}, {0, 2, 3, 4, 8}})
    ->Apply(repeated);

BENCHMARK_MAIN();

// Timings of the multi-prime transform product against the engine's
// Karatsuba product, and of the single transforms by length, so that the
// crossover can be set.
//
// Products take two operands of degree D with coefficients drawn from a fixed
// seed; the transform set is built once per case for the product's cyclic
// length, as the engine would for its degree bound.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "engine/context.hpp"
#include "engine/engine.hpp"
#include "engine/poly_block.hpp"
#include "engine/thread_pool.hpp"
#include "engine/workspace.hpp"
#include "kernels/cpu.hpp"
#include "kernels/field.hpp"
#include "kernels/mul_karatsuba.hpp"
#include "kernels/transform.hpp"

namespace {

std::vector<uint32_t> random_words(std::mt19937_64& rng, uint64_t n, uint32_t p) {
  std::vector<uint32_t> w(n);
  for (auto& c : w) c = static_cast<uint32_t>(rng() % p);
  return w;
}

struct OwnedSet {
  std::vector<uint64_t> storage;  // 8-byte aligned
  kelbo::TransformSet set;
  OwnedSet(uint32_t p, uint64_t max_len, kelbo::TransformWidth width)
      : storage((kelbo::transform_set_words(max_len, kelbo::transform_primes_needed(p, max_len, width), width) + 1) / 2) {
    kelbo::transform_set_build(set, p, max_len, reinterpret_cast<uint32_t*>(storage.data()),
                               kelbo::transform_primes_needed(p, max_len, width), width);
  }
};

void label(benchmark::State& state, const std::string& s) { state.SetLabel(s); }

// The kernel form of range(2) (0 portable, 1 AVX2, 2 AVX-512), the best this
// processor runs when it lacks that one.
kelbo::TransformForm form_of(int64_t r) {
  const kelbo::TransformForm best = kelbo::transform_form_for(kelbo::cpu_probe());
  const auto asked = static_cast<kelbo::TransformForm>(r);
  return static_cast<int>(asked) <= static_cast<int>(best) ? asked : best;
}

// The width of range(3): 0 narrow, 1 wide, -1 the one the engine takes with
// the form.
kelbo::TransformWidth width_of(int64_t r, uint32_t p, uint64_t len, kelbo::TransformForm form) {
  if (r < 0) return kelbo::transform_width_for(p, len, form);
  return r == 0 ? kelbo::TransformWidth::narrow : kelbo::TransformWidth::wide;
}

std::string name(kelbo::TransformForm f, kelbo::TransformWidth w) {
  const char* form = f == kelbo::TransformForm::avx512 ? "avx512" : f == kelbo::TransformForm::avx2 ? "avx2" : "portable";
  return std::string(w == kelbo::TransformWidth::wide ? "wide " : "narrow ") + form;
}

// z := a * b by mul_transform, deg a = deg b = D; range(2) the form and
// range(3) the width.
void BM_TransformMul(benchmark::State& state) {
  const auto D = static_cast<uint64_t>(state.range(0));
  const auto p = static_cast<uint32_t>(state.range(1));
  const uint64_t len = 2 * D + 1;
  const kelbo::TransformForm form = form_of(state.range(2));
  const kelbo::TransformWidth width = width_of(state.range(3), p, kelbo::transform_length(len), form);
  OwnedSet s(p, kelbo::transform_length(len), width);
  s.set.form = form;
  std::mt19937_64 rng(1000 + D);
  const auto a = random_words(rng, D + 1, p), b = random_words(rng, D + 1, p);
  std::vector<uint32_t> z(len);
  std::vector<uint64_t> scratch(kelbo::mul_transform_scratch_words(D + 1, D + 1) / 2 + 1);
  for (auto _ : state) {
    kelbo::mul_transform(z.data(), a.data(), D + 1, b.data(), D + 1, s.set, reinterpret_cast<uint32_t*>(scratch.data()));
    benchmark::DoNotOptimize(z[0]);
  }
  label(state, "N=" + std::to_string(kelbo::transform_product_length(D + 1, D + 1)) +
                   " k=" + std::to_string(kelbo::transform_primes_for(s.set, D + 1)) + " " + name(form, width));
}

// The same product by Karatsuba alone (the method the transform takes over
// from), in the scratch of an engine made for degree D.
void BM_KaratsubaMul(benchmark::State& state) {
  const auto D = static_cast<uint32_t>(state.range(0));
  const auto p = static_cast<uint32_t>(state.range(1));
  const auto ctx = kelbo::context_build(p, D, kelbo::cpu_probe());
  kelbo::Workspace ws;
  kelbo::Engine E(*ctx, ws, D);
  std::mt19937_64 rng(1000 + D);
  kelbo::Polynomial a = kelbo::poly_new(D), b = kelbo::poly_new(D), z = kelbo::poly_new(2 * D + 1);
  for (uint32_t i = 0; i <= D; ++i) {
    a[i] = static_cast<uint32_t>(rng() % p);
    b[i] = static_cast<uint32_t>(rng() % p);
  }
  a[D] = b[D] = 1;
  a->deg = b->deg = D;
  for (auto _ : state) {
    kelbo::poly_mul_karatsuba(E.field, E.kernels, E.ws.arena, z->coeffs(), a->coeffs(), D + 1, b->coeffs(), D + 1);
    benchmark::DoNotOptimize(z[0]);
  }

}

// One forward or inverse transform of length N for one prime (range(1) = 0:
// forward of a full operand, 1: inverse), range(2) and range(3) the form and
// width as above. The inverse runs on its own output again and again: its
// time does not depend on the words.
void BM_Transform(benchmark::State& state) {
  const auto N = static_cast<uint64_t>(state.range(0));
  const bool inverse = state.range(1) != 0;
  const uint32_t p = 2147483647u;
  const kelbo::TransformForm form = form_of(state.range(2));
  const kelbo::TransformWidth width = width_of(state.range(3), p, N, form);
  OwnedSet s(p, N, width);
  s.set.form = form;
  std::mt19937_64 rng(N);
  const auto a = random_words(rng, N, p);
  std::vector<uint64_t> spectrum(N);
  std::vector<uint32_t> z(1);
  uint32_t* sp = reinterpret_cast<uint32_t*>(spectrum.data());
  kelbo::transform_forward(s.set, 1, N, sp, a.data(), N);
  for (auto _ : state) {
    if (inverse) {
      kelbo::transform_inverse(s.set, 1, N, sp, z.data(), 0, 1);
    } else {
      kelbo::transform_forward(s.set, 1, N, sp, a.data(), N);
    }
    benchmark::DoNotOptimize(spectrum[0]);
  }
  state.counters["ns_per_point"] =
      benchmark::Counter(static_cast<double>(N), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  label(state, std::string(inverse ? "inverse " : "forward ") + name(form, width));
}

// transform_set_build for lengths up to max_len with all three primes.
void BM_TransformSetBuild(benchmark::State& state) {
  const auto max_len = static_cast<uint64_t>(state.range(0));
  std::vector<uint32_t> storage(kelbo::transform_set_words(max_len));
  kelbo::TransformSet set;
  for (auto _ : state) {
    kelbo::transform_set_build(set, 2147483647u, max_len, storage.data());
    benchmark::DoNotOptimize(storage.back());
  }
  state.counters["MiB"] = static_cast<double>(storage.size()) * 4 / (1 << 20);
}


// The product of BM_TransformMul on a team of range(2) threads of a pool
// (range(3): 1 for a square), as the engine lends its helpers.
void BM_TransformMulTeam(benchmark::State& state) {
  const auto D = static_cast<uint64_t>(state.range(0));
  const auto p = static_cast<uint32_t>(state.range(1));
  const auto threads = static_cast<unsigned>(state.range(2));
  const bool square = state.range(3) != 0;
  const uint64_t len = 2 * D + 1;
  const kelbo::TransformForm form = kelbo::transform_form_for(kelbo::cpu_probe());
  const kelbo::TransformWidth width = kelbo::transform_width_for(p, kelbo::transform_length(len), form);
  OwnedSet s(p, kelbo::transform_length(len), width);
  s.set.form = form;
  std::mt19937_64 rng(1000 + D);
  const auto a = random_words(rng, D + 1, p), b = random_words(rng, D + 1, p);
  std::vector<uint32_t> z(len);
  std::vector<uint64_t> scratch(kelbo::mul_transform_scratch_words(D + 1, D + 1) / 2 + 1);
  kelbo::ThreadPool pool(threads);
  kelbo::Workspace ws;
  struct Lend {
    kelbo::ThreadPool* pool;
    kelbo::Workspace* ws;
    unsigned helpers;
  } lend{&pool, &ws, threads - 1};
  kelbo::TransformTeam team{threads, &lend, [](void* ctx, void (*body)(void*), void* arg) {
                              auto& L = *static_cast<Lend*>(ctx);
                              L.pool->for_each(L.helpers + 1, *L.ws, L.helpers,
                                               [&](std::size_t, kelbo::Workspace&) { body(arg); });
                            }};
  const uint32_t* bb = square ? a.data() : b.data();
  kelbo::TransformTeam solo{2, nullptr, [](void*, void (*body)(void*), void* arg) { body(arg); }};
  for (auto _ : state) {
    if (state.range(4)) {
      kelbo::mul_transform(z.data(), a.data(), D + 1, bb, D + 1, s.set, reinterpret_cast<uint32_t*>(scratch.data()), &solo);
      continue;
    }
    kelbo::mul_transform(z.data(), a.data(), D + 1, bb, D + 1, s.set, reinterpret_cast<uint32_t*>(scratch.data()),
                         threads > 1 ? &team : nullptr);
    benchmark::DoNotOptimize(z[0]);
  }
  label(state, "N=" + std::to_string(kelbo::transform_product_length(D + 1, D + 1)) + " " + name(form, width));
}

void team_args(benchmark::internal::Benchmark* b) {
  for (int64_t p : {65521, 2147483647})
    for (int64_t d : {10000, 30000, 50000, 100000, 200000})
      for (int64_t t : {1, 2, 4, 8})
        for (int64_t sq : {0, 1}) b->Args({d, p, t, sq, 0});
  for (int64_t d : {10000, 100000}) b->Args({d, 65521, 1, 0, 1});
}

const int64_t kDegrees[] = {10, 20, 30, 40, 50, 64, 80, 100, 128, 140, 192, 200, 256, 280, 300, 1000, 3000, 5000, 10000, 30000, 50000, 100000};
const int64_t kPrimes[] = {3, 65521, 2147483647};

// Products in the form and width the engine takes (-1), and in the narrow
// AVX2 form, the fastest before AVX-512 kernels.
void product_args(benchmark::internal::Benchmark* b) {
  for (int64_t p : kPrimes)
    for (int64_t d : kDegrees) {
      b->Args({d, p, 2, -1});
      if (p != 3) b->Args({d, p, 2, 0});
      b->Args({d, p, 1, 0});
    }
}

void portable_args(benchmark::internal::Benchmark* b) {
  for (int64_t d : {1000, 5000, 50000}) {
    b->Args({d, 2147483647, 0, 0});
    b->Args({d, 2147483647, 0, 1});
  }
}

void karatsuba_args(benchmark::internal::Benchmark* b) {
  for (int64_t p : kPrimes)
    for (int64_t d : kDegrees) b->Args({d, p});
}

void transform_args(benchmark::internal::Benchmark* b) {
  for (int64_t width : {0, 1}) {
    for (int64_t inverse : {0, 1}) {
      for (int64_t j = 4; j <= 20; ++j) {
        b->Args({int64_t{1} << j, inverse, 2, width});
        b->Args({int64_t{3} << j, inverse, 2, width});
      }
    }
  }
  for (int64_t n : {int64_t{1} << 12, int64_t{3} << 12, int64_t{1} << 20}) {
    b->Args({n, 0, 1, 0});
    b->Args({n, 0, 0, 0});
  }
}

BENCHMARK(BM_TransformMul)->Apply(product_args)->ArgNames({"deg", "p", "form", "wide"})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TransformMul)->Apply(portable_args)->ArgNames({"deg", "p", "form", "wide"})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TransformMulTeam)
    ->Apply(team_args)
    ->ArgNames({"deg", "p", "threads", "square", "solo"})
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();
BENCHMARK(BM_KaratsubaMul)->Apply(karatsuba_args)->ArgNames({"deg", "p"})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TransformSetBuild)
    ->Args({1 << 10})
    ->Args({3 << 12})
    ->Args({1 << 17})
    ->Args({3 << 18})
    ->Args({1 << 20})
    ->ArgNames({"max_len"})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Transform)->Apply(transform_args)->ArgNames({"N", "inv", "form", "wide"})->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

// Transforms on a team give the words of the plain transforms: products and
// squares, spread and unbalanced operands, kept spectra, forward spectra and
// inverse read-backs, at lengths on both sides of the team's crossover and
// of the three-block lengths, over wide and narrow sets of one to three
// primes, with teams whose helpers all come, come late or never come.
#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "kernels/cpu.hpp"
#include "kernels/transform.hpp"
#include "kernels/transform_team.hpp"
#include "transform/transform_support.hpp"

namespace {

using tfref::OwnedSet;
using tfref::Spectra;
using tfref::TransformWidth;

// A team of `threads` std::threads, the caller among them; helpers start
// `delay` late, or not at all when `none`.
struct ThreadTeam {
  unsigned threads;
  std::chrono::microseconds delay{0};
  bool none = false;
  kelbo::TransformTeam team() {
    return {threads, this, [](void* ctx, void (*body)(void*), void* arg) {
              auto& T = *static_cast<ThreadTeam*>(ctx);
              std::vector<std::thread> helpers;
              if (!T.none)
                for (unsigned i = 1; i < T.threads; ++i)
                  helpers.emplace_back([&] {
                    std::this_thread::sleep_for(T.delay);
                    body(arg);
                  });
              body(arg);
              for (auto& h : helpers) h.join();
            }};
  }
};

std::vector<ThreadTeam> teams() {
  return {ThreadTeam{2}, ThreadTeam{3}, ThreadTeam{8}, ThreadTeam{4, std::chrono::microseconds(300)},
          ThreadTeam{4, {}, true}};
}

std::string team_name(const ThreadTeam& t) {
  return std::to_string(t.threads) + (t.none ? " threads, none joining" : t.delay.count() ? " threads, late" : " threads");
}

bool machine_has_team_kernels() { return kelbo::cpu_probe().avx512ifma; }

struct Field {
  uint32_t p;
  TransformWidth width;
  uint32_t primes;  // 0: as the field needs
};
const Field kFields[] = {{65521, TransformWidth::wide, 0},       {2147483647u, TransformWidth::wide, 0},
                         {2147483647u, TransformWidth::wide, 3}, {65521, TransformWidth::narrow, 0},
                         {2147483647u, TransformWidth::narrow, 0}};

OwnedSet set_for(const Field& f, uint64_t max_len) {
  OwnedSet s(f.p, max_len, f.primes, f.width);
  s.set.form = kelbo::TransformForm::avx512;
  return s;
}

// Products la x lb whose cyclic lengths sit around the crossover (2^17) and
// the three-block length above it; some wrap, some spread a short operand.
struct Sizes {
  uint64_t la, lb;
};
const Sizes kProducts[] = {{49152, 49152}, {49153, 49153}, {90000, 30000},
                           {80000, 80000}, {140000, 60000}, {131072, 1200}};

TEST(TransformTeam, ProductsAndSquaresGiveThePlainWords) {
  if (!machine_has_team_kernels()) GTEST_SKIP() << "no AVX-512 IFMA";
  std::mt19937_64 rng(30);
  for (const Field& f : kFields) {
    const OwnedSet s = set_for(f, uint64_t{3} << 18);
    for (const Sizes& z : kProducts) {
      const auto a = tfref::random_words(rng, z.la, f.p), b = tfref::random_words(rng, z.lb, f.p);
      const uint64_t len = z.la + z.lb - 1;
      std::vector<uint32_t> scratch(kelbo::mul_transform_scratch_words(z.la, z.la > z.lb ? z.la : z.lb) + 2);
      std::vector<uint32_t> plain(len), square_plain(2 * z.la - 1);
      kelbo::mul_transform(plain.data(), a.data(), z.la, b.data(), z.lb, s.set, scratch.data());
      kelbo::mul_transform(square_plain.data(), a.data(), z.la, a.data(), z.la, s.set, scratch.data());
      for (ThreadTeam& t : teams()) {
        const kelbo::TransformTeam team = t.team();
        std::vector<uint32_t> got(len, 0xFFFFFFFFu), square(2 * z.la - 1, 0xFFFFFFFFu);
        kelbo::mul_transform(got.data(), a.data(), z.la, b.data(), z.lb, s.set, scratch.data(), &team);
        kelbo::mul_transform(square.data(), a.data(), z.la, a.data(), z.la, s.set, scratch.data(), &team);
        const std::string what = "p=" + std::to_string(f.p) + " " + tfref::name(f.width) + " primes " +
                                 std::to_string(s.set.prime_count) + " " + std::to_string(z.la) + " x " +
                                 std::to_string(z.lb) + ", " + team_name(t);
        EXPECT_EQ(got, plain) << what;
        EXPECT_EQ(square, square_plain) << "square, " << what;
      }
    }
  }
}

// Forward spectra word for word, an inverse read back over a range, and a
// product through a kept spectrum, at lengths 2^17 and 3 * 2^16 (and 3 *
// 2^15, below the crossover).
TEST(TransformTeam, SpectraInversesAndKeptProductsGiveThePlainWords) {
  if (!machine_has_team_kernels()) GTEST_SKIP() << "no AVX-512 IFMA";
  std::mt19937_64 rng(31);
  for (const Field& f : kFields) {
    const OwnedSet s = set_for(f, uint64_t{3} << 16);
    const uint32_t k = s.set.prime_count;
    for (uint64_t N : {uint64_t{3} << 15, uint64_t{1} << 17, uint64_t{3} << 16}) {
      for (uint64_t la : {N, N / 2 + 1, N / 3, N / 16}) {
        const auto a = tfref::random_words(rng, la, f.p), b = tfref::random_words(rng, N / 2, f.p);
        Spectra plain(s.set, k, N), kept(s.set, k, N);
        kelbo::transform_forward(s.set, k, N, plain.data(), a.data(), la);
        kelbo::transform_forward(s.set, k, N, kept.data(), b.data(), b.size());
        Spectra used = plain;
        std::vector<uint32_t> back(N / 2), by(N - 5), work(kelbo::transform_spectrum_words(s.set, k, N) + 2);
        kelbo::transform_inverse(s.set, k, N, used.data(), back.data(), 7, 7 + N / 2);
        uint32_t* w = work.data() + (reinterpret_cast<uintptr_t>(work.data()) % 8 ? 1 : 0);
        kelbo::transform_product_by(s.set, k, N, kept.data(), a.data(), la, w, by.data(), 3, N - 2);
        for (ThreadTeam& t : teams()) {
          const kelbo::TransformTeam team = t.team();
          const std::string what = "p=" + std::to_string(f.p) + " " + tfref::name(f.width) + " primes " +
                                   std::to_string(k) + " N=" + std::to_string(N) + " la=" + std::to_string(la) +
                                   ", " + team_name(t);
          Spectra got(s.set, k, N);
          kelbo::transform_forward(s.set, k, N, got.data(), a.data(), la, &team);
          EXPECT_TRUE(got == plain) << "forward, " << what;
          std::vector<uint32_t> back_t(N / 2, 0xFFFFFFFFu), by_t(N - 5, 0xFFFFFFFFu);
          kelbo::transform_inverse(s.set, k, N, got.data(), back_t.data(), 7, 7 + N / 2, &team);
          EXPECT_EQ(back_t, back) << "inverse, " << what;
          kelbo::transform_product_by(s.set, k, N, kept.data(), a.data(), la, w, by_t.data(), 3, N - 2, &team);
          EXPECT_EQ(by_t, by) << "kept product, " << what;
        }
      }
    }
  }
}

}  // namespace

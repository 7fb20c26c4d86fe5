// The transform-domain steps: spectra and inverse words equal in both kernel
// forms, cyclic convolutions with wrap-around read back over ranges, kept
// spectra, chains of pointwise products and the plain round trip, against
// naive cyclic products.
#include <gtest/gtest.h>

#include <vector>

#include "kernels/cpu.hpp"
#include "kernels/transform.hpp"
#include "transform/transform_support.hpp"
#include "reference/naive.hpp"

namespace {

using tfref::OwnedSet;

// Admissible lengths across the boundaries of both families, the smallest
// ones included.
const uint64_t kLengths[] = {1, 2, 3, 4, 6, 8, 12, 16, 24, 32, 48, 64, 96, 128, 384, 512, 1536, 2048};

struct Spectra {
  uint32_t k;
  uint64_t N;
  std::vector<uint32_t> w;
  Spectra(uint32_t k, uint64_t N) : k(k), N(N), w(k * N, 0xFFFFFFFFu) {}
};

Spectra forward(const kelbo::TransformSet& set, uint32_t k, uint64_t N, const std::vector<uint32_t>& a) {
  Spectra s(k, N);
  kelbo::transform_forward(set, k, N, s.w.data(), a.data(), a.size());
  return s;
}

// Coefficients lo .. hi of the cyclic product the spectra stand for (they are
// used up).
std::vector<uint32_t> read_back(const kelbo::TransformSet& set, Spectra s, uint64_t lo, uint64_t hi) {
  std::vector<uint32_t> z(hi - lo + 1, 0xFFFFFFFFu);
  kelbo::transform_inverse(set, s.k, s.N, s.w.data(), z.data(), lo, hi);
  EXPECT_EQ(z.back(), 0xFFFFFFFFu) << "wrote past hi - lo words";
  z.pop_back();
  return z;
}

std::vector<uint32_t> slice(const naive::Poly& c, uint64_t lo, uint64_t hi) {
  std::vector<uint32_t> r;
  for (uint64_t i = lo; i < hi; ++i) r.push_back(static_cast<uint32_t>(c[i]));
  return r;
}

// Forward, pointwise and inverse words agree between the forms at every
// length, for full and partial operands with coefficients above every
// transform prime, past the depth-first threshold included; spectra words
// stay below 2q.
TEST(TransformSpectra, FormsGiveTheSameWords) {
  if (!kelbo::cpu_probe().avx2) GTEST_SKIP() << "no AVX2 on this processor";
  const uint32_t p = 2147483647u;
  std::vector<uint64_t> lengths(std::begin(kLengths), std::end(kLengths));
  lengths.insert(lengths.end(), {3 << 12, 1 << 13, 1 << 14, 3 << 13, 3 << 14});
  OwnedSet s(p, 3 << 14, 3);
  std::mt19937_64 rng(21);
  for (uint64_t N : lengths) {
    for (uint64_t la : {uint64_t{1}, N / 2 + 1, N}) {
      if (la > N) continue;
      const auto a = tfref::random_words(rng, la, p), b = tfref::random_words(rng, N, p);
      // Per form: forward words, pointwise words, inverse words, coefficients.
      std::vector<uint32_t> words[2][4];
      for (int f = 0; f < 2; ++f) {
        s.set.use_avx2 = f == 1;
        Spectra x = forward(s.set, 3, N, a), y = forward(s.set, 3, N, b);
        for (uint32_t j = 0; j < 3; ++j) {
          for (uint64_t i = 0; i < N; ++i) ASSERT_LT(x.w[j * N + i], 2 * s.set.prime[j].q) << "N=" << N;
        }
        words[f][0] = x.w;
        kelbo::transform_pointwise(s.set, 3, N, y.w.data(), x.w.data(), y.w.data());
        words[f][1] = y.w;
        words[f][3].resize(N);
        kelbo::transform_inverse(s.set, 3, N, y.w.data(), words[f][3].data(), 0, N);
        words[f][2] = y.w;
      }
      const char* step[] = {"forward", "pointwise", "inverse", "recombined"};
      for (int i = 0; i < 4; ++i) ASSERT_EQ(words[1][i], words[0][i]) << step[i] << " N=" << N << " la=" << la;
    }
  }
}

// a * b mod x^N - 1 with la + lb - 1 > N, read back over whole and partial
// ranges, the wrapped coefficients included.
TEST(TransformInverse, CyclicConvolutionOverRanges) {
  std::mt19937_64 rng(22);
  for (uint32_t p : {3u, 65521u, 2147483647u}) {
    OwnedSet s(p, 2048);
    for (uint64_t N : kLengths) {
      for (uint64_t lb : {N, N / 2 + 1}) {
        const auto a = tfref::random_words(rng, N, p), b = tfref::random_words(rng, lb, p);
        const naive::Poly c = naive::cyclic_mul(tfref::poly(a), tfref::poly(b), N, p);
        const uint32_t k = kelbo::transform_primes_for(s.set, lb);
        const struct {
          uint64_t lo, hi;
        } ranges[] = {{0, N}, {0, 1}, {N - 1, N}, {N / 3, 2 * N / 3 + 1}, {N / 2, N}};
        for (bool avx2 : tfref::forms()) {
          s.set.use_avx2 = avx2;
          const Spectra x = forward(s.set, k, N, a), y = forward(s.set, k, N, b);
          for (const auto& r : ranges) {
            Spectra z = x;
            kelbo::transform_pointwise(s.set, k, N, z.w.data(), z.w.data(), y.w.data());
            ASSERT_EQ(read_back(s.set, z, r.lo, r.hi), slice(c, r.lo, r.hi))
                << "p=" << p << " N=" << N << " lb=" << lb << " [" << r.lo << ", " << r.hi << ") avx2=" << avx2;
          }
        }
      }
    }
  }
}

// One kept spectrum times several operands; a forward transform read back
// directly is the operand itself; a chain of two pointwise products is the
// cyclic product of three.
TEST(TransformInverse, KeptSpectraRoundTripAndChains) {
  std::mt19937_64 rng(23);
  const uint32_t p = 65521;
  OwnedSet s(p, 3 << 10, 3);  // a chain of three needs more primes than one product
  for (uint64_t N : {uint64_t{2}, uint64_t{3}, uint64_t{16}, uint64_t{48}, uint64_t{256}, uint64_t{3} << 10}) {
    for (bool avx2 : tfref::forms()) {
      s.set.use_avx2 = avx2;
      const auto f = tfref::random_words(rng, N / 2 + 1, p);
      const Spectra kept = forward(s.set, 3, N, f);
      for (int round = 0; round < 3; ++round) {
        const auto a = tfref::random_words(rng, N, p);
        Spectra x = forward(s.set, 3, N, a);
        kelbo::transform_pointwise(s.set, 3, N, x.w.data(), kept.w.data(), x.w.data());
        ASSERT_EQ(read_back(s.set, x, 0, N), slice(naive::cyclic_mul(tfref::poly(a), tfref::poly(f), N, p), 0, N))
            << "N=" << N << " round " << round << " avx2=" << avx2;
      }
      const auto lower = tfref::random_words(rng, N, p);
      ASSERT_EQ(read_back(s.set, forward(s.set, 1, N, lower), 0, N), lower) << "round trip N=" << N;
      // a * b * c through two pointwise products.
      const auto b = tfref::random_words(rng, N, p), c = tfref::random_words(rng, N, p);
      Spectra x = forward(s.set, 3, N, lower), y = forward(s.set, 3, N, b), w = forward(s.set, 3, N, c);
      kelbo::transform_pointwise(s.set, 3, N, x.w.data(), x.w.data(), y.w.data());
      kelbo::transform_pointwise(s.set, 3, N, x.w.data(), x.w.data(), w.w.data());
      const naive::Poly abc =
          naive::cyclic_mul(naive::cyclic_mul(tfref::poly(lower), tfref::poly(b), N, p), tfref::poly(c), N, p);
      ASSERT_EQ(read_back(s.set, x, 0, N), slice(abc, 0, N)) << "chain N=" << N << " avx2=" << avx2;
    }
  }
}

}  // namespace

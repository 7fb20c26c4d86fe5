// The transform-domain steps: spectra and inverse words equal in both kernel
// forms, cyclic convolutions with wrap-around read back over ranges, kept
// spectra, chains of pointwise products and the plain round trip, against
// naive cyclic products.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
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

using tfref::Spectra;
using tfref::TransformForm;
using tfref::TransformWidth;

Spectra forward(const kelbo::TransformSet& set, uint32_t k, uint64_t N, const std::vector<uint32_t>& a) {
  Spectra s(set, k, N);
  kelbo::transform_forward(set, k, N, s.data(), a.data(), a.size());
  return s;
}

// Coefficients lo .. hi of the cyclic product the spectra stand for (they are
// used up).
std::vector<uint32_t> read_back(const kelbo::TransformSet& set, Spectra s, uint64_t lo, uint64_t hi) {
  std::vector<uint32_t> z(hi - lo + 1, 0xFFFFFFFFu);
  kelbo::transform_inverse(set, s.k, s.N, s.data(), z.data(), lo, hi);
  EXPECT_EQ(z.back(), 0xFFFFFFFFu) << "wrote past hi - lo words";
  z.pop_back();
  return z;
}

std::vector<uint32_t> slice(const naive::Poly& c, uint64_t lo, uint64_t hi) {
  std::vector<uint32_t> r;
  for (uint64_t i = lo; i < hi; ++i) r.push_back(static_cast<uint32_t>(c[i]));
  return r;
}

// Forward, pointwise and inverse words agree between the forms of each
// width at every length, for full, partial and short operands (the short ones
// start from spread blocks) with coefficients above every transform prime,
// past the depth-first thresholds included; spectra words stay below 2q.
TEST(TransformSpectra, FormsGiveTheSameWords) {
  const uint32_t p = 2147483647u;
  std::vector<uint64_t> lengths(std::begin(kLengths), std::end(kLengths));
  lengths.insert(lengths.end(), {3 << 12, 1 << 13, 1 << 14, 3 << 13, 3 << 14, 1 << 15});
  for (TransformWidth width : tfref::kWidths) {
    const std::vector<TransformForm> forms = tfref::forms(width);
    if (forms.size() < 2) continue;
    OwnedSet s(p, 3 << 14, kelbo::transform_prime_count, width);
    const uint32_t k = s.set.prime_count;
    std::mt19937_64 rng(21);
    for (uint64_t N : lengths) {
      for (uint64_t la : {uint64_t{1}, uint64_t{17}, N / 8 + 1, N / 4, N / 3 + 1, N / 2 + 1, N}) {
        if (la > N || la == 0) continue;
        const auto a = tfref::random_words(rng, la, p), b = tfref::random_words(rng, N, p);
        // Per form: forward words, pointwise words, inverse words, coefficients.
        std::vector<Spectra> words[3];
        std::vector<std::vector<uint32_t>> coefficients;
        for (TransformForm f : forms) {
          s.set.form = f;
          Spectra x = forward(s.set, k, N, a), y = forward(s.set, k, N, b);
          for (uint32_t j = 0; j < k; ++j) {
            const uint64_t q = tfref::prime_of(width, j);
            for (uint64_t i = 0; i < N; ++i) ASSERT_LT(x.word(j, i), 2 * q) << "N=" << N << " la=" << la << " i=" << i << " " << tfref::name(width, f);
          }
          words[0].push_back(x);
          kelbo::transform_pointwise(s.set, k, N, y.data(), x.data(), y.data());
          words[1].push_back(y);
          coefficients.emplace_back(N);
          kelbo::transform_inverse(s.set, k, N, y.data(), coefficients.back().data(), 0, N);
          words[2].push_back(y);
        }
        const char* step[] = {"forward", "pointwise", "inverse"};
        for (size_t f = 1; f < forms.size(); ++f) {
          for (int i = 0; i < 3; ++i)
            ASSERT_TRUE(words[i][f] == words[i][0])
                << step[i] << " N=" << N << " la=" << la << " " << tfref::name(width, forms[f]);
          ASSERT_EQ(coefficients[f], coefficients[0]) << "N=" << N << " la=" << la << " " << tfref::name(width, forms[f]);
        }
      }
    }
  }
}

// Past the per-core cache (blocks of 512 KB and more: 2^17 narrow words,
// 2^16 wide ones), where the traversal goes depth first over many levels:
// the spectra, the products by a kept spectrum and the inverse coefficients
// of every form equal the portable form's, with both parities of the levels
// above the last levels' kernels, three families included, for full and
// spread operands. One prime keeps the portable transforms quick.
TEST(TransformSpectra, LongBlocksGiveThePortableWords) {
  const uint32_t p = 65521u;
  std::mt19937_64 rng(25);
  for (TransformWidth width : tfref::kWidths) {
    const std::vector<TransformForm> forms = tfref::forms(width);
    if (forms.size() < 2) continue;
    const bool narrow = width == TransformWidth::narrow;
    const std::vector<uint64_t> lengths =
        narrow ? std::vector<uint64_t>{1 << 17, 1 << 18, 1 << 19, 3 << 18} : std::vector<uint64_t>{1 << 16, 1 << 17, 1 << 18, 3 << 17};
    OwnedSet s(p, lengths.back(), 1, width);
    for (uint64_t N : lengths) {
      for (uint64_t la : {N, N / 4}) {
        const auto a = tfref::random_words(rng, la, p), f = tfref::random_words(rng, N, p);
        std::vector<Spectra> spectra, products;
        std::vector<std::vector<uint32_t>> coefficients;
        for (TransformForm form : forms) {
          s.set.form = form;
          spectra.push_back(forward(s.set, 1, N, a));
          const Spectra kept = forward(s.set, 1, N, f);
          Spectra work(s.set, 1, N);
          coefficients.emplace_back(N);
          kelbo::transform_product_by(s.set, 1, N, kept.data(), a.data(), la, work.data(), coefficients.back().data(),
                                      0, N);
          products.push_back(work);
        }
        for (size_t k = 1; k < forms.size(); ++k) {
          const std::string where = "N=" + std::to_string(N) + " la=" + std::to_string(la) + " " + tfref::name(width, forms[k]);
          ASSERT_TRUE(spectra[k] == spectra[0]) << "forward " << where;
          ASSERT_TRUE(products[k] == products[0]) << "product " << where;
          ASSERT_EQ(coefficients[k], coefficients[0]) << "coefficients " << where;
        }
      }
    }
  }
}

// a * b mod x^N - 1 with la + lb - 1 > N, read back over whole and partial
// ranges, the wrapped coefficients included.
TEST(TransformInverse, CyclicConvolutionOverRanges) {
  std::mt19937_64 rng(22);
  for (TransformWidth width : tfref::kWidths) {
  for (uint32_t p : {3u, 65521u, 2147483647u}) {
    OwnedSet s(p, 2048, 0, width);
    for (uint64_t N : kLengths) {
      for (uint64_t lb : {N, N / 2 + 1}) {
        const auto a = tfref::random_words(rng, N, p), b = tfref::random_words(rng, lb, p);
        const naive::Poly c = naive::cyclic_mul(tfref::poly(a), tfref::poly(b), N, p);
        const uint32_t k = kelbo::transform_primes_for(s.set, lb);
        const struct {
          uint64_t lo, hi;
        } ranges[] = {{0, N}, {0, 1}, {N - 1, N}, {N / 3, 2 * N / 3 + 1}, {N / 2, N}};
        for (TransformForm form : tfref::forms(width)) {
          s.set.form = form;
          const Spectra x = forward(s.set, k, N, a), y = forward(s.set, k, N, b);
          for (const auto& r : ranges) {
            Spectra z = x;
            kelbo::transform_pointwise(s.set, k, N, z.data(), z.data(), y.data());
            ASSERT_EQ(read_back(s.set, z, r.lo, r.hi), slice(c, r.lo, r.hi))
                << "p=" << p << " N=" << N << " lb=" << lb << " [" << r.lo << ", " << r.hi << ") "
                << tfref::name(width, form);
          }
        }
      }
    }
  }
  }
}

// transform_product_by: the cyclic product of an operand and a kept spectrum
// over whole and partial ranges, operands short enough to start from spread
// blocks, within the first of three blocks and full, at lengths past the
// depth-first thresholds; the kept spectrum stays as it was.
TEST(TransformProductBy, CyclicProductWithKeptSpectrum) {
  std::mt19937_64 rng(24);
  const uint64_t lengths[] = {2, 3, 16, 32, 48, 64, 96, 512, 1536, 3 << 12, 1 << 13, 1 << 14, 3 << 14};
  for (TransformWidth width : tfref::kWidths) {
    for (uint32_t p : {3u, 2147483647u}) {
      OwnedSet s(p, 3 << 14, 0, width);
      for (uint64_t N : lengths) {
        for (uint64_t la : {uint64_t{1}, uint64_t{20}, N / 4 + 1, N / 3 + 1, N}) {
          if (la == 0 || la > N) continue;
          // A short kept factor at the longest lengths keeps the naive product quick.
          const uint64_t lf = N > 4096 ? 64 : N / 2 + 1;
          const auto f = tfref::random_words(rng, lf, p), a = tfref::random_words(rng, la, p);
          const naive::Poly c = naive::cyclic_mul(tfref::poly(a), tfref::poly(f), N, p);
          const uint32_t k = kelbo::transform_primes_for(s.set, std::min(la, lf));
          for (TransformForm form : tfref::forms(width)) {
            s.set.form = form;
            const Spectra kept = forward(s.set, k, N, f), before = kept;
            Spectra work(s.set, k, N);
            for (uint64_t lo : {uint64_t{0}, N / 2}) {
              std::vector<uint32_t> z(N - lo + 1, 0xFFFFFFFFu);
              kelbo::transform_product_by(s.set, k, N, kept.data(), a.data(), la, work.data(), z.data(), lo, N);
              ASSERT_EQ(z.back(), 0xFFFFFFFFu) << "wrote past hi - lo words";
              z.pop_back();
              ASSERT_EQ(z, slice(c, lo, N)) << "p=" << p << " N=" << N << " la=" << la << " lo=" << lo << " "
                                            << tfref::name(width, form);
            }
            ASSERT_TRUE(kept == before) << "N=" << N << " " << tfref::name(width, form);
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
  for (TransformWidth width : tfref::kWidths) {
    // A chain of three needs more primes than one product: all of the width.
    const uint32_t k = kelbo::transform_prime_count;
    OwnedSet s(p, 3 << 10, k, width);
    for (uint64_t N : {uint64_t{2}, uint64_t{3}, uint64_t{16}, uint64_t{48}, uint64_t{256}, uint64_t{3} << 10}) {
      for (TransformForm form : tfref::forms(width)) {
        s.set.form = form;
        const std::string at = "N=" + std::to_string(N) + " " + tfref::name(width, form);
        const auto f = tfref::random_words(rng, N / 2 + 1, p);
        const Spectra kept = forward(s.set, k, N, f);
        for (int round = 0; round < 3; ++round) {
          const auto a = tfref::random_words(rng, N, p);
          Spectra x = forward(s.set, k, N, a);
          kelbo::transform_pointwise(s.set, k, N, x.data(), kept.data(), x.data());
          ASSERT_EQ(read_back(s.set, x, 0, N), slice(naive::cyclic_mul(tfref::poly(a), tfref::poly(f), N, p), 0, N))
              << at << " round " << round;
        }
        const auto lower = tfref::random_words(rng, N, p);
        ASSERT_EQ(read_back(s.set, forward(s.set, 1, N, lower), 0, N), lower) << "round trip " << at;
        // a * b * c through two pointwise products.
        const auto b = tfref::random_words(rng, N, p), c = tfref::random_words(rng, N, p);
        Spectra x = forward(s.set, k, N, lower), y = forward(s.set, k, N, b), w = forward(s.set, k, N, c);
        kelbo::transform_pointwise(s.set, k, N, x.data(), x.data(), y.data());
        kelbo::transform_pointwise(s.set, k, N, x.data(), x.data(), w.data());
        const naive::Poly abc =
            naive::cyclic_mul(naive::cyclic_mul(tfref::poly(lower), tfref::poly(b), N, p), tfref::poly(c), N, p);
        ASSERT_EQ(read_back(s.set, x, 0, N), slice(abc, 0, N)) << "chain " << at;
      }
    }
  }
}

}  // namespace

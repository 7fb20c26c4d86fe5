// Remainders through a kept inverse, products and squares modulo f, and the
// truncated inverse itself, against naive long division at p = 2.
#include <gtest/gtest.h>

#include <random>

#include "gf2_support.hpp"
#include "gf2/gf2_modulus.hpp"
#include "gf2/gf2_newton.hpp"
#include "gf2/gf2_poly.hpp"

namespace {

using gf2test::kernels;
using gf2test::packed;
using gf2test::unpacked;
using gf2test::Words;

struct Built {
  Words storage, scratch;
  kelbo::Gf2Modulus M;
};

// Built from f's words and then the words overwritten, so M may keep nothing of them.
void build(Built& b, const naive::Poly& f, const kelbo::Gf2Kernel& k) {
  Words fw = packed(f);
  const std::size_t n = f.size() - 1;
  b.storage.assign(kelbo::gf2_modulus_words(n), 0);
  Words bs(kelbo::gf2_modulus_build_scratch_words(n));
  kelbo::gf2_modulus_build(b.M, b.storage.data(), fw.data(), fw.size(), bs.data(), k);
  fw.assign(fw.size(), ~uint64_t{0});
  b.scratch.assign(kelbo::gf2_modulus_scratch_words(n), 0);
}

// Moduli at word boundaries (the small-crossover kernels switch from shifts
// to the inverse at 65) and larger; dividends of the largest degree allowed
// (2n - 1) and smaller.
const std::size_t kModDegrees[] = {1, 2, 3, 63, 64, 65, 127, 128, 129, 191, 192, 255, 513, 1000, 2049};

TEST(Gf2Modulus, RemAgainstNaive) {
  std::mt19937_64 rng(21);
  const auto ks = kernels();
  for (std::size_t n : kModDegrees) {
    for (bool all_ones : {false, true}) {
      const naive::Poly f = all_ones ? gf2test::ones(n) : gf2test::random_poly(rng, n);
      for (std::size_t da : {2 * n - 1, 2 * n - 2, n, n - 1, std::size_t{0}}) {
        if (da > 2 * n - 1) continue;
        const naive::Poly a = all_ones ? gf2test::ones(da) : gf2test::random_poly(rng, da);
        const naive::Poly want = naive::rem(a, f, 2);
        for (const auto& nk : ks) {
          Built b;
          build(b, f, nk.k);
          const Words pa = packed(a, 2 * b.M.rw);
          Words z(b.M.rw + 1, 0x77);
          kelbo::gf2_rem(z.data(), pa.data(), pa.size(), b.M, b.scratch.data());
          EXPECT_EQ(z.back(), 0x77u);
          z.pop_back();
          EXPECT_EQ(unpacked(z), want) << nk.name << " n " << n << " deg a " << da;
          Words in_place = pa;
          kelbo::gf2_rem(in_place.data(), in_place.data(), in_place.size(), b.M, b.scratch.data());
          EXPECT_EQ(Words(in_place.begin(), in_place.begin() + b.M.rw), z) << nk.name << " in place";
        }
      }
    }
  }
}

TEST(Gf2Modulus, MulmodAndSqrmodAgainstNaive) {
  std::mt19937_64 rng(22);
  const auto ks = kernels();
  for (std::size_t n : kModDegrees) {
    const naive::Poly f = gf2test::random_poly(rng, n);
    for (bool all_ones : {false, true}) {
      const naive::Poly a = all_ones ? gf2test::ones(n - 1) : naive::rem(gf2test::random_poly(rng, n - 1), f, 2);
      const naive::Poly c = naive::rem(gf2test::random_poly(rng, n + 5), f, 2);
      const naive::Poly ac = naive::mulmod(a, c, f, 2), aa = naive::mulmod(a, a, f, 2);
      for (const auto& nk : ks) {
        Built b;
        build(b, f, nk.k);
        const Words pa = packed(a, b.M.rw), pc = packed(c, b.M.rw);
        Words z(b.M.rw);
        kelbo::gf2_mulmod(z.data(), pa.data(), pc.data(), b.M, b.scratch.data());
        EXPECT_EQ(unpacked(z), ac) << nk.name << " n " << n;
        Words s = pa;
        kelbo::gf2_sqrmod(s.data(), s.data(), b.M, b.scratch.data());
        EXPECT_EQ(unpacked(s), aa) << nk.name << " sqr n " << n;
        Words ab = pa;  // destination the first operand
        kelbo::gf2_mulmod(ab.data(), ab.data(), pc.data(), b.M, b.scratch.data());
        EXPECT_EQ(ab, z) << nk.name << " z = a, n " << n;
      }
    }
  }
}

// floor(x^(n+k-1) / f) for quotient lengths shorter, equal and longer than
// deg f, across the one-word start of the Newton iteration.
TEST(Gf2Newton, FloorInverseAgainstNaive) {
  std::mt19937_64 rng(23);
  const std::size_t ns[] = {0, 1, 5, 64, 200, 700};
  const std::size_t ks[] = {1, 2, 63, 64, 65, 129, 130, 257, 1000};
  const auto kernel_list = kernels();
  for (std::size_t n : ns) {
    const naive::Poly f = gf2test::random_poly(rng, n);
    const Words fw = packed(f);
    for (std::size_t k : ks) {
      naive::Poly xp(n + k, 0);
      xp.back() = 1;
      const naive::Poly want = naive::quo(xp, f, 2);
      for (const auto& nk : kernel_list) {
        Words v(kelbo::gf2_words_of_bits(k)), s(kelbo::gf2_floor_inverse_scratch_words(k));
        kelbo::gf2_floor_inverse(v.data(), fw.data(), fw.size(), k, s.data(), nk.k);
        EXPECT_EQ(unpacked(v), want) << nk.name << " n " << n << " k " << k;
      }
    }
  }
}

}  // namespace

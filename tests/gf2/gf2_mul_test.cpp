// Products and squares against the naive schoolbook product at p = 2, across
// word boundaries and the Karatsuba crossovers, and word-for-word agreement of
// the portable and carry-less multiply forms.
#include <gtest/gtest.h>

#include <random>
#include <utility>

#include "gf2_support.hpp"
#include "gf2/gf2_basecase.hpp"
#include "gf2/gf2_mul.hpp"
#include "gf2/gf2_poly.hpp"

namespace {

using gf2test::kernels;
using gf2test::packed;
using gf2test::unpacked;
using gf2test::Words;

// z := a * b through gf2_mul, with z's words past na + nb checked untouched.
Words product(const Words& a, const Words& b, const kelbo::Gf2Kernel& k) {
  Words z(a.size() + b.size() + 2, 0x5a5a5a5a5a5a5a5aull);
  Words s(kelbo::gf2_mul_scratch_words(a.size(), b.size()) + 1);
  kelbo::gf2_mul(z.data(), a.data(), a.size(), b.data(), b.size(), s.data(), k);
  EXPECT_EQ(z[a.size() + b.size()], 0x5a5a5a5a5a5a5a5aull);
  EXPECT_EQ(z[a.size() + b.size() + 1], 0x5a5a5a5a5a5a5a5aull);
  z.resize(a.size() + b.size());
  return z;
}

// Degrees at word boundaries, at 5, 6, 7 words, 27, 28, 29 words and 35, 36,
// 37 words around the crossovers (2 and 3 in the small-crossover kernels),
// Toom-3 from 32 words in the small-crossover kernels (32, 33, 34 words: each
// remainder modulo 3), and at and past the 64-word chunks of the base case
// (4095, 4159).
const std::size_t kDegrees[] = {0,   1,   62,   63,   64,   65,   127,  128,  129,  191,  319, 383,
                                384, 575, 1023, 1727, 1791, 1792, 2047, 2111, 2175, 2239, 2303, 2304, 4095, 4159};

TEST(Gf2Mul, RandomAndAllOnesAgainstNaive) {
  std::mt19937_64 rng(11);
  const auto ks = kernels();
  for (std::size_t da : kDegrees) {
    for (std::size_t db : {da, da / 2 + 1, std::size_t{63}, std::size_t{200}}) {
      for (bool all_ones : {false, true}) {
        const naive::Poly a = all_ones ? gf2test::ones(da) : gf2test::random_poly(rng, da);
        const naive::Poly b = all_ones ? gf2test::ones(db) : gf2test::random_poly(rng, db);
        const naive::Poly want = naive::mul(a, b, 2);
        for (const auto& nk : ks)
          EXPECT_EQ(unpacked(product(packed(a), packed(b), nk.k)), want)
              << nk.name << " deg " << da << " x " << db << (all_ones ? " all ones" : "");
      }
    }
  }
}

// Operand lengths where one is many times the other, both ways round, spans
// with zero top words, and lengths apart by a word or two where Toom-3 takes
// them (35 and 33 words in the small-crossover kernels).
TEST(Gf2Mul, UnbalancedAndPaddedOperands) {
  std::mt19937_64 rng(12);
  struct Row {
    std::size_t da, db, pad_a, pad_b;
  } rows[] = {{4000, 130, 0, 0}, {130, 4000, 0, 0}, {3000, 700, 0, 0}, {2100, 1000, 0, 0}, {1500, 64, 0, 0},
              {900, 1, 0, 0},    {700, 0, 0, 0},    {300, 200, 3, 0},  {200, 300, 0, 5},   {1200, 1100, 2, 7},
              {2239, 2111, 0, 0}, {2111, 2239, 0, 0}};
  const auto ks = kernels();
  for (const Row& r : rows) {
    const naive::Poly a = gf2test::random_poly(rng, r.da), b = gf2test::random_poly(rng, r.db);
    const naive::Poly want = naive::mul(a, b, 2);
    const Words pa = packed(a, r.da / 64 + 1 + r.pad_a), pb = packed(b, r.db / 64 + 1 + r.pad_b);
    for (const auto& nk : ks)
      EXPECT_EQ(unpacked(product(pa, pb, nk.k)), want) << nk.name << " " << r.da << " x " << r.db;
  }
}

TEST(Gf2Mul, EmptyOperandGivesZeroWords) {
  const Words a{1, 2, 3};
  for (const auto& nk : kernels()) {
    Words z(3, ~uint64_t{0});
    kelbo::gf2_mul(z.data(), a.data(), a.size(), nullptr, 0, nullptr, nk.k);
    EXPECT_EQ(z, Words(3, 0)) << nk.name;
  }
}

TEST(Gf2Sqr, AgainstNaiveSeparateAndInPlace) {
  std::mt19937_64 rng(13);
  const auto ks = kernels();
  for (std::size_t d : kDegrees) {
    for (bool all_ones : {false, true}) {
      const naive::Poly a = all_ones ? gf2test::ones(d) : gf2test::random_poly(rng, d);
      const naive::Poly want = naive::mul(a, a, 2);
      const Words pa = packed(a);
      for (const auto& nk : ks) {
        Words z(2 * pa.size());
        kelbo::gf2_sqr(z.data(), pa.data(), pa.size(), nk.k);
        EXPECT_EQ(unpacked(z), want) << nk.name << " deg " << d;
        Words in_place = pa;
        in_place.resize(2 * pa.size());
        kelbo::gf2_sqr(in_place.data(), in_place.data(), pa.size(), nk.k);
        EXPECT_EQ(in_place, z) << nk.name << " in place, deg " << d;
      }
    }
  }
}

// One-word products, where the window table must carry the operand's top
// three bits apart.
TEST(Gf2Mul, WordProductsAgainstNaive) {
  std::mt19937_64 rng(14);
  std::vector<uint64_t> words = {0,
                                 1,
                                 2,
                                 ~uint64_t{0},
                                 uint64_t{1} << 63,
                                 uint64_t{7} << 61,
                                 uint64_t{5} << 61,
                                 (uint64_t{1} << 61) - 1,
                                 0x8000000000000001ull};
  for (int i = 0; i < 20; ++i) words.push_back(rng());
  for (uint64_t a : words) {
    for (uint64_t b : words) {
      const naive::Poly want = naive::mul(unpacked(&a, 1), unpacked(&b, 1), 2);
      uint64_t hi;
      const uint64_t lo = kelbo::gf2_clmul_word_portable(a, b, &hi);
      const Words got{lo, hi};
      EXPECT_EQ(unpacked(got), want) << std::hex << a << " * " << b;
#if defined(__x86_64__)
      if (gf2test::runs(kelbo::Gf2Form::pclmul)) {
        uint64_t hi2;
        EXPECT_EQ(kelbo::gf2_clmul_word_pclmul(a, b, &hi2), lo);
        EXPECT_EQ(hi2, hi);
      }
#endif
    }
  }
}

// The base case of every form on every pair of lengths up to 18 words (the
// 512-bit form's groups of four digits end at every word of a group), with
// all-ones top words for the carries, against the naive product; and across
// the 64-word chunks against the portable form.
TEST(Gf2Mul, BaseCaseAtEveryLengthAgainstNaive) {
  std::mt19937_64 rng(16);
  const auto words = [&](std::size_t n) {
    Words w(n);
    for (auto& x : w) x = rng();
    w.back() = ~uint64_t{0};
    return w;
  };
  for (std::size_t na = 1; na <= 18; ++na) {
    for (std::size_t nb = 1; nb <= 18; ++nb) {
      const Words a = words(na), b = words(nb);
      const naive::Poly want = naive::mul(unpacked(a), unpacked(b), 2);
      for (kelbo::Gf2Form f : gf2test::forms()) {
        Words z(na + nb + 1, 0x5a5a5a5a5a5a5a5aull);
        kelbo::gf2_mul_basecase(z.data(), a.data(), na, b.data(), nb, kelbo::gf2_kernel_of(f));
        EXPECT_EQ(z[na + nb], 0x5a5a5a5a5a5a5a5aull) << kelbo::gf2_form_name(f) << " " << na << " x " << nb;
        z.resize(na + nb);
        EXPECT_EQ(unpacked(z), want) << kelbo::gf2_form_name(f) << " " << na << " x " << nb;
      }
    }
  }
  const std::pair<std::size_t, std::size_t> long_pairs[] = {{63, 64}, {64, 65}, {65, 129}, {128, 7}, {131, 130}};
  for (const auto& [na, nb] : long_pairs) {
    const Words a = words(na), b = words(nb);
    Words want(na + nb);
    kelbo::gf2_mul_basecase(want.data(), a.data(), na, b.data(), nb, kelbo::gf2_kernel_portable());
    for (kelbo::Gf2Form f : gf2test::forms()) {
      Words z(na + nb);
      kelbo::gf2_mul_basecase(z.data(), a.data(), na, b.data(), nb, kelbo::gf2_kernel_of(f));
      EXPECT_EQ(z, want) << kelbo::gf2_form_name(f) << " " << na << " x " << nb;
    }
  }
}

// Large random operands: every form, with and without Karatsuba, gives the
// words of the portable form (the naive product is too slow here).
TEST(Gf2Mul, AllFormsGiveIdenticalWords) {
  std::mt19937_64 rng(15);
  for (std::size_t n : {std::size_t{157}, std::size_t{1563}, std::size_t{1600}}) {
    Words a(n), b(n - 17);
    for (auto& w : a) w = rng();
    for (auto& w : b) w = rng();
    const kelbo::Gf2Kernel po = kelbo::gf2_kernel_portable();
    const Words want = product(a, b, po);
    Words sq_po(2 * n);
    kelbo::gf2_sqr(sq_po.data(), a.data(), n, po);
    for (kelbo::Gf2Form f : gf2test::forms()) {
      kelbo::Gf2Kernel k = kelbo::gf2_kernel_of(f);
      EXPECT_EQ(product(a, b, k), want) << kelbo::gf2_form_name(f) << " " << n;
      k.karatsuba_words = SIZE_MAX;
      k.toom_words = SIZE_MAX;
      EXPECT_EQ(product(a, b, k), want) << kelbo::gf2_form_name(f) << " " << n << " schoolbook";
      Words sq(2 * n);
      kelbo::gf2_sqr(sq.data(), a.data(), n, k);
      EXPECT_EQ(sq, sq_po) << kelbo::gf2_form_name(f) << " " << n;
    }
  }
}

}  // namespace

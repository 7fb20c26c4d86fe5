// gcds against naive Euclid at p = 2: zero operands, planted common factors of
// every size, operands of very different degrees, and destinations that are
// an operand.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "gf2_support.hpp"
#include "gf2/gf2_basecase.hpp"
#include "gf2/gf2_gcd.hpp"
#include "gf2/gf2_poly.hpp"

namespace {

using gf2test::kernels;
using gf2test::packed;
using gf2test::unpacked;
using gf2test::Words;

// Where the gcd is written: a buffer of its own, or over the first or second operand.
enum class Dest { separate, is_a, is_b };

// Runs one gcd on copies of the operands and returns the result, checking the reported length and,
// for a separate destination, the guard word.
naive::Poly gcd_of(const Words& a, const Words& b, const kelbo::Gf2Kernel& k, Dest where) {
  const std::size_t room = std::max(a.size(), b.size());
  Words A = a, B = b;
  // Either copy may be the destination, so both get room for the longer operand, while the call
  // still passes the original lengths. With a 5-word a and a 1-word b, B grows to 5 words but is
  // read as 1.
  A.resize(room);
  B.resize(room);
  Words z(room + 1, 0x44);
  uint64_t* out = where == Dest::is_a ? A.data() : where == Dest::is_b ? B.data() : z.data();
  Words s(kelbo::gf2_gcd_scratch_words(a.size(), b.size()));
  const std::size_t n = kelbo::gf2_gcd(out, A.data(), a.size(), B.data(), b.size(), s.data(), k);
  if (where == Dest::separate) {
    EXPECT_EQ(z[room], 0x44u);
  }
  // The returned count must be the trimmed length of the result. Unpacking the full room
  // afterwards means that stale words left above the gcd would show up as a wrong polynomial.
  EXPECT_EQ(n, kelbo::gf2_trim(out, room));
  return unpacked(out, room);
}

TEST(Gf2Gcd, ZeroOperands) {
  std::mt19937_64 rng(41);
  const naive::Poly a = gf2test::random_poly(rng, 300);
  for (const auto& nk : kernels()) {
    for (Dest where : {Dest::separate, Dest::is_a, Dest::is_b}) {
      // The gcd of zero and a is a itself, with no scaling, since a nonzero leading coefficient
      // over GF(2) is 1. Zero comes both as zero words and as an empty operand, and two zeros give
      // zero.
      EXPECT_EQ(gcd_of(Words{0, 0}, packed(a), nk.k, where), a) << nk.name;
      EXPECT_EQ(gcd_of(packed(a), Words{0}, nk.k, where), a) << nk.name;
      EXPECT_EQ(gcd_of(packed(a), Words{}, nk.k, where), a) << nk.name;
      EXPECT_EQ(gcd_of(Words{0}, Words{0, 0, 0}, nk.k, where), naive::Poly{}) << nk.name;
      EXPECT_EQ(gcd_of(Words{}, Words{}, nk.k, where), naive::Poly{}) << nk.name;
    }
  }
}

// a = g u, b = g v for random g, u, v: the gcd is g times gcd(u, v).
TEST(Gf2Gcd, PlantedFactorsAgainstNaive) {
  std::mt19937_64 rng(42);
  struct Row {
    std::size_t dg, du, dv;
  } rows[] = {{0, 0, 0},       {0, 5, 3},        {1, 63, 64},      {64, 64, 64},   {63, 1, 200},
              {127, 129, 128}, {300, 200, 10},   {10, 700, 700},   {500, 1, 1000}, {200, 0, 900},
              {1000, 1000, 3}, {65, 2000, 1900}, {1200, 800, 790}, {0, 3000, 2999}};
  const auto ks = kernels();
  for (const Row& r : rows) {
    for (bool all_ones : {false, true}) {
      const naive::Poly g = all_ones ? gf2test::ones(r.dg) : gf2test::random_poly(rng, r.dg);
      const naive::Poly a = naive::mul(g, gf2test::random_poly(rng, r.du), 2);
      const naive::Poly b = naive::mul(g, all_ones ? gf2test::ones(r.dv) : gf2test::random_poly(rng, r.dv), 2);
      // u and v may share a factor of their own, so g is only a divisor of the expected gcd, which
      // the reference computes in full.
      const naive::Poly want = naive::gcd(a, b, 2);
      for (const auto& nk : ks) {
        for (Dest where : {Dest::separate, Dest::is_a, Dest::is_b}) {
          EXPECT_EQ(gcd_of(packed(a), packed(b), nk.k, where), want)
              << nk.name << " g " << r.dg << " u " << r.du << " v " << r.dv;
        }
        EXPECT_EQ(gcd_of(packed(b), packed(a), nk.k, Dest::separate), want) << nk.name << " swapped";
        // a.size() is the degree plus one, so this width leaves at least two zero words above a,
        // and the gcd must find the true top itself.
        EXPECT_EQ(gcd_of(packed(a, a.size() / 64 + 3), packed(b), nk.k, Dest::separate), want)
            << nk.name << " zero top words";
      }
    }
  }
}

// The gcd's 2x2 word matrices applied to operand pairs in every form, at
// lengths around the four-word blocks of the VPCLMULQDQ form.
TEST(Gf2Gcd, WordMatrixRowsAgainstNaive) {
  std::mt19937_64 rng(43);
  for (std::size_t n : {1, 2, 3, 4, 5, 7, 8, 9, 17}) {
    Words a(n), b(n);
    for (auto& w : a) w = rng();
    for (auto& w : b) w = rng();
    // Two entries are random, one has all bits set and one only the top bit, which shifts an
    // operand by 63 and pushes bits across word boundaries.
    const kelbo::Gf2WordMatrix m{rng(), rng(), ~uint64_t{0}, uint64_t{1} << 63};
    const auto word = [](uint64_t x) { return unpacked(&x, 1); };
    const naive::Poly A = unpacked(a), B = unpacked(b);
    // The pair (t, u) is the matrix applied to (a, b): t = ux a + wx b and u = uy a + wy b, with
    // each entry read as a polynomial of degree at most 63.
    const naive::Poly want_t = naive::add(naive::mul(word(m.ux), A, 2), naive::mul(word(m.wx), B, 2), 2);
    const naive::Poly want_u = naive::add(naive::mul(word(m.uy), A, 2), naive::mul(word(m.wy), B, 2), 2);
    for (kelbo::Gf2Form f : gf2test::forms()) {
      // A one-word entry times n words fills at most n + 1 words, and adding two such products
      // over GF(2) carries nothing further.
      Words t(n + 1), u(n + 1);
      switch (f) {
        case kelbo::Gf2Form::portable:
          kelbo::gf2_mat2_word_portable(t.data(), u.data(), m, a.data(), b.data(), n);
          break;
#if defined(__x86_64__)
        case kelbo::Gf2Form::pclmul:
          kelbo::gf2_mat2_word_pclmul(t.data(), u.data(), m, a.data(), b.data(), n);
          break;
        case kelbo::Gf2Form::vpclmul:
          kelbo::gf2_mat2_word_vpclmul(t.data(), u.data(), m, a.data(), b.data(), n);
          break;
#endif
        // A form without a case in this build is skipped, since its t and u would stay zero and
        // fail the comparison.
        default:
          continue;
      }
      EXPECT_EQ(unpacked(t), want_t) << kelbo::gf2_form_name(f) << " n " << n;
      EXPECT_EQ(unpacked(u), want_u) << kelbo::gf2_form_name(f) << " n " << n;
    }
  }
}

}  // namespace

// Quotient and remainder of arbitrary operands against naive long division at
// p = 2, and exact quotients of planted products.
#include <gtest/gtest.h>

#include <random>

#include "gf2_support.hpp"
#include "gf2/gf2_divide.hpp"
#include "gf2/gf2_poly.hpp"

namespace {

using gf2test::kernels;
using gf2test::packed;
using gf2test::unpacked;
using gf2test::Words;

struct Pair {
  // Degrees of the two operands. In the division test da belongs to the dividend, so {100, 200} is
  // a dividend shorter than its divisor; in the product test da is the degree of the cofactor, and
  // the dividend has degree da + db.
  std::size_t da, db;
};

// Shorter, equal and much longer dividends, divisors at word boundaries and
// on both sides of the small-crossover kernels' switch to the inverse (65).
const Pair kPairs[] = {{0, 0},     {5, 0},       {63, 1},     {64, 63},     {65, 64},    {127, 127},  {128, 64},
                       {129, 128}, {100, 200},   {255, 127},  {256, 129},   {1000, 129}, {1000, 999}, {3000, 1},
                       {3000, 64}, {3000, 1500}, {2000, 130}, {4100, 2049}, {700, 700}};

TEST(Gf2Divide, DivremAgainstNaive) {
  std::mt19937_64 rng(31);
  const auto ks = kernels();
  for (const Pair& p : kPairs) {
    for (bool all_ones : {false, true}) {
      const naive::Poly a = all_ones ? gf2test::ones(p.da) : gf2test::random_poly(rng, p.da);
      const naive::Poly b = all_ones ? gf2test::ones(p.db) : gf2test::random_poly(rng, p.db);
      naive::Poly wq, wr;
      naive::divmod(a, b, 2, wq, wr);
      for (const auto& nk : ks) {
        const Words pa = packed(a, p.da / 64 + 2), pb = packed(b);  // a with a zero top word
        // The quotient length is counted in words. At {100, 200} the dividend takes 3 words and
        // the divisor needs at least 4, so nq is 0 and q holds nothing but its guard word.
        const std::size_t nq = pa.size() >= pb.size() ? pa.size() - pb.size() + 1 : 0;
        // The extra last word of q and r must still read 0x33 after the call, which shows a write
        // past the end. It is popped before the results are unpacked.
        Words q(nq + 1, 0x33), r(pb.size() + 1, 0x33);
        Words s(kelbo::gf2_divrem_scratch_words(pa.size(), pb.size()));
        kelbo::gf2_divrem(q.data(), r.data(), pa.data(), pa.size(), pb.data(), pb.size(), s.data(), nk.k);
        EXPECT_EQ(q.back(), 0x33u);
        EXPECT_EQ(r.back(), 0x33u);
        q.pop_back();
        r.pop_back();
        EXPECT_EQ(unpacked(q), wq) << nk.name << " " << p.da << " / " << p.db;
        EXPECT_EQ(unpacked(r), wr) << nk.name << " " << p.da << " mod " << p.db;
        Words q2(nq);
        kelbo::gf2_quo(q2.data(), pa.data(), pa.size(), pb.data(), pb.size(), s.data(), nk.k);
        // This compares words, not polynomials, so zero words at the top of the quotient must
        // match too. The scratch still holds whatever the first division left in it.
        EXPECT_EQ(q2, q) << nk.name << " quotient alone " << p.da << " / " << p.db;
      }
    }
  }
}

TEST(Gf2Divide, ExactQuotientOfAProduct) {
  std::mt19937_64 rng(32);
  const Pair sizes[] = {{1, 1}, {64, 63}, {700, 130}, {130, 700}, {2000, 1999}, {3000, 64}};
  const auto ks = kernels();
  for (const Pair& p : sizes) {
    const naive::Poly c = gf2test::random_poly(rng, p.da), b = gf2test::random_poly(rng, p.db);
    // Multiplying first makes the remainder zero and the quotient exactly c, so c itself is the
    // expected value.
    const naive::Poly a = naive::mul(c, b, 2);
    const Words pa = packed(a), pb = packed(b);
    for (const auto& nk : ks) {
      Words q(pa.size() - pb.size() + 1), s(kelbo::gf2_divrem_scratch_words(pa.size(), pb.size()));
      kelbo::gf2_quo(q.data(), pa.data(), pa.size(), pb.data(), pb.size(), s.data(), nk.k);
      EXPECT_EQ(unpacked(q), c) << nk.name << " " << p.da << " * " << p.db;
    }
  }
}

}  // namespace

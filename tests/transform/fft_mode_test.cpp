// The "--fft" mode: which fields and degrees it takes, with its messages, its
// set-up note, and the engine's products at the largest field it takes for a
// size (exact, aliased, untrimmed operands).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>

#include "service/modes.hpp"
#include "reference/naive.hpp"
#include "support/engines.hpp"

namespace {

using kelbo::PrimalFftMul;

// The mode's verdict, its refusal printed on standard error as the program
// prints it.
bool accepts(uint32_t p, uint32_t D) {
  // A Refusal tests true when the pair is turned down, so acceptance is its negation. The message
  // is printed either way, and the tests below expect it to be empty for an accepted pair.
  const kelbo::Refusal r = PrimalFftMul::check(p, D);
  std::fputs(r.message.c_str(), stderr);
  return !r;
}
using naive::Poly;

// The factor called maxdeg is the transform size, not D: at D = 1000 the size is 2048, so 991^2 *
// 2048 = 2011301888 fits and 997^2 * 2048 = 2035730432 does not, although 997^2 * 1000 would.
const std::string kFieldTooLarge =
    "Primal FFT works only when (field characteristic)^2 * maxdeg <= 2013265921!\n";

// D = 2000 (N_max = 4096) over GF(701), the largest field "--fft" takes at
// that size.
class FftProduct : public ::testing::Test {
 protected:
  static constexpr uint32_t kD = 2000, kP = 701;

  Poly product(const Poly& a, const Poly& b) {
    kelbo::Polynomial A = support::block_of(a), B = support::block_of(b);
    kelbo::Polynomial R = kelbo::poly_new(A->deg + B->deg);
    fft.poly_mul(R.get(), A.get(), B.get());
    return support::to_naive(R);
  }
  // Must stay above fft: members are initialised in declaration order, and fft is bound by
  // dereferencing this scope.
  support::EngineScope scope{kP, kD};
  kelbo::Engine& fft = *scope;
};

TEST_F(FftProduct, RandomOperandsMatchSchoolbook) {
  std::mt19937_64 rng(2000);
  // Some pairs sit on either side of a power of two: 12 x 3 has 16 product coefficients, 12 x 4
  // has 17. The largest, 2000 x 2000, has 4001, which still fits in 4096 points.
  const struct {
    size_t da, db;
  } fixed[] = {{0, 0}, {5, 11}, {11, 5}, {6, 6}, {11, 11}, {12, 0}, {0, 12}, {12, 3}, {12, 4},
               {1023, 0}, {1024, 1024}, {2000, 0}, {2000, 2000}, {1999, 2000}};
  for (const auto& s : fixed) {
    const Poly a = naive::random_poly(rng, s.da, kP), b = naive::random_poly(rng, s.db, kP);
    EXPECT_EQ(product(a, b), naive::mul(a, b, kP)) << s.da << " x " << s.db;
  }
  for (int k = 0; k < 40; ++k) {
    // The first 20 rounds keep b below degree 40 to get lopsided products; the rest draw both
    // degrees from the whole range 0 .. kD.
    const size_t da = rng() % (kD + 1), db = rng() % (k < 20 ? 40 : kD + 1);
    const Poly a = naive::random_poly(rng, da, kP), b = naive::random_poly(rng, db, kP);
    EXPECT_EQ(product(a, b), naive::mul(a, b, kP)) << da << " x " << db;
  }
  // Every coefficient p - 1: the largest integer sums the transform must hold.
  const Poly full(kD + 1, kP - 1);
  // The middle coefficient sums 2001 products of 700 * 700, which is 980490000. That is below
  // 2013265921, so the integer can be recovered from its residue before it is reduced modulo 701.
  EXPECT_EQ(product(full, full), naive::mul(full, full, kP));
}

TEST_F(FftProduct, ResultMayBeAnOperand) {
  std::mt19937_64 rng(9);
  const struct {
    size_t da, db;
  } sizes[] = {{1, 0}, {3, 4}, {5, 11}, {11, 5}, {5, 5}, {6, 6}, {12, 0}, {300, 17}, {1000, 1000}};
  for (const auto& s : sizes) {
    const Poly a = naive::random_poly(rng, s.da, kP), b = naive::random_poly(rng, s.db, kP);
    // The operand that doubles as the result needs room for the whole product, not just its own
    // coefficients: 5 x 11 needs 17 slots.
    const uint32_t room = static_cast<uint32_t>(s.da + s.db + 1);
    {
      kelbo::Polynomial A = support::block_of(a, room), B = support::block_of(b);
      fft.poly_mul(A.get(), A.get(), B.get());
      EXPECT_EQ(support::to_naive(A), naive::mul(a, b, kP)) << "result = a, " << s.da << " x " << s.db;
    }
    {
      kelbo::Polynomial A = support::block_of(a), B = support::block_of(b, room);
      fft.poly_mul(B.get(), A.get(), B.get());
      EXPECT_EQ(support::to_naive(B), naive::mul(a, b, kP)) << "result = b, " << s.da << " x " << s.db;
    }
    {
      // Here one block is both operands and the result, so only da counts and the square needs 2 *
      // da + 1 slots, 601 for da = 300.
      kelbo::Polynomial A = support::block_of(a, static_cast<uint32_t>(2 * s.da + 1));
      fft.poly_mul(A.get(), A.get(), A.get());
      EXPECT_EQ(support::to_naive(A), naive::mul(a, a, kP)) << "result = a = b, " << s.da;
    }
  }
}

// Leading zero slots are left out of the product but not cut from the
// operands; what is left decides the method.
TEST_F(FftProduct, UntrimmedOperandsStayAsRecorded) {
  std::mt19937_64 rng(15);
  const struct {
    size_t da, db, zeros_a, zeros_b;
  } rows[] = {{5, 0, 7, 0}, {12, 3, 4, 9}, {30, 30, 1, 2}, {0, 20, 3, 0}, {700, 900, 11, 2}};
  for (const auto& r : rows) {
    Poly a = naive::random_poly(rng, r.da, kP), b = naive::random_poly(rng, r.db, kP);
    Poly a_slots = a, b_slots = b;
    a_slots.resize(a.size() + r.zeros_a, 0);
    b_slots.resize(b.size() + r.zeros_b, 0);
    kelbo::Polynomial A = support::block_of(a_slots), B = support::block_of(b_slots);
    // Sized from the recorded degrees, which count the zero slots: the first row reserves degree
    // 12 + 0 although the product has degree 5.
    kelbo::Polynomial R = kelbo::poly_new(A->deg + B->deg);
    fft.poly_mul(R.get(), A.get(), B.get());
    EXPECT_EQ(A->deg, r.da + r.zeros_a);
    EXPECT_EQ(B->deg, r.db + r.zeros_b);
    EXPECT_EQ(support::to_naive(R), naive::mul(a, b, kP));
    EXPECT_EQ(R->deg, r.da + r.db) << "the result is trimmed";
  }
  // A zero operand with zero slots above gives the zero polynomial.
  kelbo::Polynomial Z = support::block_of(Poly(20, 0)), B = support::block_of(naive::random_poly(rng, 30, kP));
  kelbo::Polynomial R = kelbo::poly_new(50);
  fft.poly_mul(R.get(), Z.get(), B.get());
  EXPECT_EQ(Z->deg, 19u);
  // The zero polynomial is represented as degree 0 with a zero constant term, so both are checked.
  EXPECT_EQ(R->deg, 0u);
  EXPECT_EQ(R[0], 0u);
}

// Constants need no transform, so every field is taken at D = 0.
TEST(FftMode, DegreeZeroTakesEveryField) {
  for (uint32_t p : {2u, 997u, 22441u, 44879u, 65537u, 2147483647u}) {
    testing::internal::CaptureStderr();
    const bool ok = accepts(p, 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << p;
    EXPECT_TRUE(ok) << p;
  }
}

TEST(FftMode, RefusesFieldsTooLargeForTheTransform) {
  // The accepted and refused primes come in neighbouring pairs around the limit. D = 1 needs 4
  // points, the first power of two above 2 * D: 22433^2 * 4 = 2012957956 fits, 22441^2 * 4 =
  // 2014393924 does not.
  const struct {
    uint32_t p, D;
    bool ok;
  } rows[] = {{991, 1000, true}, {997, 1000, false}, {22433, 1, true}, {22441, 1, false},
              {701, 2000, true}, {709, 2000, false}, {2147483647, 1, false}};
  for (const auto& r : rows) {
    testing::internal::CaptureStderr();
    const bool ok = accepts(r.p, r.D);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), r.ok ? "" : kFieldTooLarge) << r.p;
    EXPECT_EQ(ok, r.ok) << "p=" << r.p << " D=" << r.D;
  }
}

TEST(FftMode, SizesPastTheTransformAreRefusedWithTheSizeMessage) {
  // At D = 2^26 the first power of two above 2 * D is 2^28, one doubling past the limit of 2^27.
  // Doubling 4000000000 does not fit in 32 bits, so this row also catches a size computed too
  // narrowly. With p = 2 the field limit is far off at 2^28 points.
  for (uint32_t D : {1u << 26, (1u << 26) + 5, 4000000000u}) {
    testing::internal::CaptureStderr();
    EXPECT_FALSE(accepts(2, D)) << D;
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Primal FFT works only with polynomials of degree <= 134217728!\n")
        << D;
  }
}

TEST(FftMode, InitialisationNoteOnlyAtVerbosityTwo) {
  // The note names the transform size, not the degree passed in: 1000 gives 2048.
  for (int v : {0, 1, 2}) {
    testing::internal::CaptureStderr();
    PrimalFftMul::note(1000, kelbo::Progress{v});
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              v == 2 ? "FFT multiplication for deg 2048 over GF(2013265921) initialised.\n" : "")
        << v;
  }
  testing::internal::CaptureStderr();
  PrimalFftMul::note(0, kelbo::Progress{2});
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "no transform for a constant";
}

}  // namespace

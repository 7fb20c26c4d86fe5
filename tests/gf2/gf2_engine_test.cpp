// The GF(2) engine against the naive reference and against the general
// engine over GF(2): every operation the stages use, in every kernel form
// (also with small crossovers, so short operands take every path), at degrees
// around the word boundaries and the product crossovers; and whole
// factorizations by the packed engine and by the general engine over GF(2),
// which must give the same entries and the same "-vv" progress text.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "engine/thread_pool.hpp"
#include "engine/workspace.hpp"
#include "factor/factor_polynomial.hpp"
#include "gf2_support.hpp"
#include "gf2/gf2_engine.hpp"
#include "kernels/cpu.hpp"
#include "support/engines.hpp"
#include "support/factor_assert.hpp"
#include "support/valgrind.hpp"

namespace {

using kelbo::Gf2Engine;
using kelbo::Gf2Poly;
using kelbo::Polynomial;
using naive::Poly;

// Degree given to the engines of the two arithmetic tests. It exceeds the largest operand degree,
// 2305, while a product of two operands reaches 4610.
constexpr uint32_t kTop = 2400;
const std::size_t kDegrees[] = {0, 1, 2, 62, 63, 64, 65, 127, 128, 129, 191, 192, 193, 1000, 1792, 2305};

// Goes through a general coefficient block, which poly_import then packs. The temporary block
// lives until the end of the return statement, so the import can read it throughout.
Gf2Poly packed(Gf2Engine& e, const Poly& a) {
  support::use_prime(2);
  return e.poly_import(support::block_of(a).get());
}
Poly unpacked(Gf2Engine& e, const Gf2Poly& a) { return support::to_naive(e.poly_export(a)); }

// The packed block holds want, trimmed: its degree is want's and the bits
// above it are zero.
::testing::AssertionResult holds(Gf2Engine& e, const Gf2Poly& a, Poly want) {
  // want is taken by value so that it can be trimmed here; an expected value may arrive with zero
  // leading coefficients.
  naive::trim(want);
  const Poly got = unpacked(e, a);
  // Zero is recorded with degree 0, just like the constant 1, so the degree cannot tell them
  // apart; the coefficient comparison further down does.
  const std::size_t deg = want.empty() ? 0 : want.size() - 1;
  if (a->deg != deg) return ::testing::AssertionFailure() << "degree " << a->deg << ", want " << deg;
  const uint64_t top = kelbo::gf2_words(a.get())[a->deg / 64];
  // For degree 65 this looks at word 1 and requires bits 2 to 63 to be zero. When the degree is 63
  // modulo 64 the word has no bits above it, and the test skips a shift by 64, which would be
  // undefined.
  if (a->deg % 64 != 63 && (top >> (a->deg % 64 + 1)) != 0)
    return ::testing::AssertionFailure() << "bits above the degree";
  if (got != want) return ::testing::AssertionFailure() << "got " << support::show(got) << ", want " << support::show(want);
  return ::testing::AssertionSuccess();
}

// One case of the packed operations with its expected values, computed once
// by the reference and checked in every kernel form.
struct Case {
  Poly a, b;                  // operands
  Poly product, sum, gcd, derivative;
};

struct ModuloCase {
  Poly f, a, b;
  Poly product, square, remainder;
  // Each pair is an exponent k and its expected value modulo f: a^k in powers, x^k in powers_of_x,
  // and a^(2^k) in frobenius.
  std::vector<std::pair<uint32_t, Poly>> powers, powers_of_x, frobenius;
};

std::vector<Case> cases() {
  std::mt19937_64 rng(61);
  std::vector<Case> out;
  for (std::size_t da : kDegrees) {
    for (std::size_t db : {std::size_t{0}, std::size_t{1}, std::size_t{64}, da / 2 + 1, da}) {
      Case c;
      // About one a in four has all coefficients one; the rest are random.
      c.a = rng() % 4 ? gf2test::random_poly(rng, da) : gf2test::ones(da);
      c.b = gf2test::random_poly(rng, db);
      c.product = naive::mul(c.a, c.b, 2);
      c.sum = naive::add(c.a, c.b, 2);
      c.gcd = naive::gcd(c.a, c.b, 2);
      // Over GF(2) the factor i is 1 for odd i and 0 for even i, and the term moves down to slot i
      // - 1. For x^3 + x^2 + 1 this pushes 0, 0, 1, which is x^2. A constant pushes nothing and
      // gives the zero polynomial.
      for (std::size_t i = 1; i < c.a.size(); ++i) c.derivative.push_back(i % 2 ? c.a[i] : 0);
      naive::trim(c.derivative);
      out.push_back(std::move(c));
    }
  }
  return out;
}

std::vector<ModuloCase> modulo_cases() {
  std::mt19937_64 rng(62);
  std::vector<ModuloCase> out;
  for (std::size_t n : kDegrees) {
    // Modulo a nonzero constant every remainder is zero, so degree 0 is left out.
    if (n == 0) continue;
    ModuloCase c;
    c.f = gf2test::random_poly(rng, n);
    c.a = n > 1 ? gf2test::random_poly(rng, n - 1) : Poly{1};
    // Both polynomials have degree n and leading coefficient 1, so this remainder is their sum. It
    // is zero when f itself is all ones, for example f = x + 1 at n = 1, and then the product
    // cases have a zero operand.
    c.b = naive::rem(gf2test::ones(n), c.f, 2);
    c.product = naive::mulmod(c.a, c.b, c.f, 2);
    c.square = naive::mulmod(c.a, c.a, c.f, 2);
    c.remainder = naive::rem(naive::mul(c.a, c.b, 2), c.f, 2);
    std::vector<uint32_t> exponents{2, 3, 255, 256};
    // This exponent has 31 one bits, so the naive power needs many multiplications modulo f; it is
    // used for the degrees up to 193 only.
    if (n <= 200) exponents.push_back(2147483647u);
    for (uint32_t k : exponents) {
      c.powers.emplace_back(k, naive::powmod(c.a, k, c.f, 2));
      c.powers_of_x.emplace_back(k, naive::powmod({0, 1}, k, c.f, 2));
    }
    Poly conjugate = c.a;
    // At the top of round k, conjugate is a^(2^k) modulo f. Round 0 expects a unchanged, round 1
    // its square and round 7 a^128; the rounds between only square on.
    for (uint32_t k = 0; k <= 7; ++k) {
      if (k == 0 || k == 1 || k == 7) c.frobenius.emplace_back(k, conjugate);
      conjugate = naive::mulmod(conjugate, conjugate, c.f, 2);
    }
    out.push_back(std::move(c));
  }
  return out;
}

TEST(Gf2Engine, ArithmeticAgainstTheReferenceInEveryKernel) {
  const std::vector<Case> all = cases();
  for (const gf2test::NamedKernel& kernel : gf2test::kernels()) {
    SCOPED_TRACE(kernel.name);
    const auto ctx = kelbo::gf2_context_build(kernel.k);
    kelbo::Workspace ws;
    // One engine and workspace serve all cases of a kernel, so state left behind by one case is
    // present in the next.
    Gf2Engine e(*ctx, ws, kTop);
    for (const Case& c : all) {
      SCOPED_TRACE("degrees " + std::to_string(c.a.size() - 1) + ", " + std::to_string(c.b.size() - 1));
      const Gf2Poly A = packed(e, c.a), B = packed(e, c.b);
      // R receives each result in turn, so an operation must replace the degree and words left by
      // the one before. Its capacity covers the product, the longest of these results.
      Gf2Poly R = e.poly_new(static_cast<uint32_t>(2 * (c.a.size() + c.b.size())));
      e.poly_mul(R.get(), A.get(), B.get());
      ASSERT_TRUE(holds(e, R, c.product)) << "product";
      e.poly_add(R.get(), A.get(), B.get());
      ASSERT_TRUE(holds(e, R, c.sum)) << "sum";
      e.poly_gcd(R.get(), A.get(), B.get());
      ASSERT_TRUE(holds(e, R, c.gcd)) << "gcd";
      const Gf2Poly AB = packed(e, c.product);
      e.poly_div_exact(R.get(), AB.get(), B.get());
      ASSERT_TRUE(holds(e, R, c.a)) << "exact quotient";
      e.poly_div_exact(R.get(), AB.get(), AB.get());
      ASSERT_TRUE(holds(e, R, {1})) << "exact quotient by itself";
      e.poly_derivative(R.get(), A.get());
      ASSERT_TRUE(holds(e, R, c.derivative)) << "derivative";
      e.poly_mul(R.get(), A.get(), A.get());
      // Source and destination are the same block. Squaring over GF(2) only doubles the exponents,
      // as in (x + 1)^2 = x^2 + 1, so the root of the square is exactly a.
      e.poly_pth_root(R.get(), R.get());
      ASSERT_TRUE(holds(e, R, c.a)) << "square root of the square";
    }
    // The operations must have given back all the arena space they took.
    EXPECT_EQ(e.ws.arena.top, 0u);
  }
}

TEST(Gf2Engine, ArithmeticModuloAgainstTheReferenceInEveryKernel) {
  const std::vector<ModuloCase> all = modulo_cases();
  for (const gf2test::NamedKernel& kernel : gf2test::kernels()) {
    SCOPED_TRACE(kernel.name);
    const auto ctx = kelbo::gf2_context_build(kernel.k);
    kelbo::Workspace ws;
    Gf2Engine e(*ctx, ws, kTop);
    for (const ModuloCase& c : all) {
      const uint32_t n = static_cast<uint32_t>(c.f.size() - 1);
      SCOPED_TRACE("deg f = " + std::to_string(n));
      const Gf2Poly f = packed(e, c.f), A = packed(e, c.a), B = packed(e, c.b), X = packed(e, {0, 1});
      // The bound 2n covers the unreduced product of a and b, each of degree below n, which
      // poly_rem_pre reduces later.
      const auto M = e.modulus_build(f, 2 * n);
      Gf2Poly R = e.poly_new(2 * n);
      e.poly_mulmod(R.get(), A.get(), B.get(), M);
      ASSERT_TRUE(holds(e, R, c.product)) << "product modulo f";
      e.poly_mulmod(R.get(), A.get(), A.get(), M);
      ASSERT_TRUE(holds(e, R, c.square)) << "square modulo f";
      const Gf2Poly AB = packed(e, naive::mul(c.a, c.b, 2));
      e.poly_rem_pre(R.get(), AB.get(), M);
      ASSERT_TRUE(holds(e, R, c.remainder)) << "remainder";
      for (const auto& [k, want] : c.powers) {
        e.poly_powmod(R.get(), A.get(), k, M);
        ASSERT_TRUE(holds(e, R, want)) << "power " << k;
      }
      for (const auto& [k, want] : c.powers_of_x) {
        e.poly_powmod(R.get(), e.x(), k, M);
        ASSERT_TRUE(holds(e, R, want)) << "x to the power " << k;
      }
      for (const auto& [k, want] : c.frobenius) {
        // F is prepared for the 2^k-th power and then applied once. The copy into R beforehand
        // lets frobenius_apply run with its source as its destination, leaving A intact for the
        // next k.
        const auto F = e.frobenius_prepare(X, k, M, 1);
        e.poly_copy(R.get(), A.get());
        e.frobenius_apply(R.get(), R.get(), F, M);
        ASSERT_TRUE(holds(e, R, want)) << "Frobenius power " << k;
      }
    }
    EXPECT_EQ(e.ws.arena.top, 0u);
  }
}

// Products split among threads against the same operations without a pool
// (and the reference where it is cheap): unbalanced operands, degrees around
// the word boundaries for a split from 8 words, and around the form's own
// split size; 2 threads split once, 3 and 8 twice.
TEST(Gf2Engine, SplitProductsAgainstThePlainOnes) {
  std::mt19937_64 rng(64);
  for (const gf2test::NamedKernel& kernel : gf2test::kernels()) {
    if (kernel.name.find("small") == std::string::npos) continue;
    const std::size_t real = kelbo::gf2_kernel_of(kernel.k.form).split_words;
    for (std::size_t cut : {std::size_t{8}, real}) {
      kelbo::Gf2Kernel k = kernel.k;
      k.split_words = cut;
      const auto ctx = kelbo::gf2_context_build(k);
      const uint32_t top = static_cast<uint32_t>(64 * cut + 200);
      kelbo::Workspace plain_ws;
      Gf2Engine plain(*ctx, plain_ws, 2 * top);
      std::vector<uint32_t> degrees;
      for (int64_t d : {-65, -64, -1, 0, 1, 63, 64, 130})
        degrees.push_back(static_cast<uint32_t>(int64_t(64 * cut) + d));
      for (unsigned threads : {2u, 3u, 8u}) {
        kelbo::ThreadPool pool(threads, 3);
        kelbo::Workspace ws;
        Gf2Engine e(*ctx, ws, 2 * top, kelbo::ViewShare{&pool, threads - 1, nullptr});
        for (uint32_t n : degrees) {
          SCOPED_TRACE(kernel.name + ", split from " + std::to_string(cut) + " words, " + std::to_string(threads) +
                       " threads, deg f = " + std::to_string(n));
          const Poly f = gf2test::random_poly(rng, n), a = gf2test::random_poly(rng, n - 1),
                     b = gf2test::random_poly(rng, n - 1 - rng() % 3), c = gf2test::random_poly(rng, n / 3);
          const Gf2Poly F = packed(e, f), A = packed(e, a), B = packed(e, b), C = packed(e, c);
          const auto M = e.modulus_build(F, 2 * n), Mp = plain.modulus_build(F, 2 * n);
          Gf2Poly R = e.poly_new(2 * n), AB = e.poly_new(2 * n), W = plain.poly_new(2 * n);
          e.poly_mul(AB.get(), A.get(), B.get());
          plain.poly_mul(W.get(), A.get(), B.get());
          ASSERT_TRUE(holds(e, AB, unpacked(plain, W))) << "product";
          e.poly_mul(R.get(), A.get(), C.get());
          plain.poly_mul(W.get(), A.get(), C.get());
          ASSERT_TRUE(holds(e, R, unpacked(plain, W))) << "unbalanced product";
          e.poly_rem_pre(R.get(), AB.get(), M);
          plain.poly_rem_pre(W.get(), AB.get(), Mp);
          ASSERT_TRUE(holds(e, R, unpacked(plain, W))) << "remainder";
          e.poly_mulmod(R.get(), A.get(), B.get(), M);
          ASSERT_TRUE(holds(e, R, unpacked(plain, W))) << "product modulo f";
          e.poly_mulmod(R.get(), A.get(), A.get(), M);
          plain.poly_mulmod(W.get(), A.get(), A.get(), Mp);
          ASSERT_TRUE(holds(e, R, unpacked(plain, W))) << "square modulo f";
          if (cut == 8 && n < 600) {
            ASSERT_TRUE(holds(e, AB, naive::mul(a, b, 2))) << "product against the reference";
            ASSERT_TRUE(holds(e, R, naive::mulmod(a, a, f, 2))) << "square against the reference";
          }
        }
        EXPECT_EQ(e.ws.arena.top, 0u);
      }
    }
  }
}

// Products long enough for the eight threads' Toom-3 split (from 12288
// words), balanced and a word apart, and their products and squares modulo
// f (the remainder's products split too), against one thread, word for word.
TEST(Gf2Engine, ToomSplitOfLongProductsAgainstOneThread) {
  if (support::under_valgrind()) GTEST_SKIP() << "degrees near 10^6 take minutes under valgrind";
  const auto ctx = kelbo::gf2_context_build(kelbo::cpu_probe());
  std::mt19937_64 rng(65);
  const auto random_block = [&](Gf2Engine& e, uint32_t deg) {
    Gf2Poly p = e.poly_new(deg);
    uint64_t* w = kelbo::gf2_words(p.get());
    for (uint32_t i = 0; i <= deg / 64; ++i) w[i] = rng();
    w[deg / 64] &= ~uint64_t{0} >> (63 - deg % 64);
    w[deg / 64] |= uint64_t{1} << (deg % 64);
    p->deg = deg;
    return p;
  };
  const auto same = [](const Gf2Poly& x, const Gf2Poly& y) {
    if (x->deg != y->deg) return false;
    const uint64_t *a = kelbo::gf2_words(x.get()), *b = kelbo::gf2_words(y.get());
    return std::equal(a, a + x->deg / 64 + 1, b);
  };
  for (uint32_t n : {64u * 12288 + 1, 64u * 12290 + 64}) {
    SCOPED_TRACE("deg f = " + std::to_string(n));
    kelbo::Workspace plain_ws, ws;
    Gf2Engine plain(*ctx, plain_ws, 2 * n);
    kelbo::ThreadPool pool(8, 3);
    Gf2Engine e(*ctx, ws, 2 * n, kelbo::ViewShare{&pool, 7, nullptr});
    const Gf2Poly f = random_block(e, n), a = random_block(e, n - 1), b = random_block(e, n - 65);
    const auto M = e.modulus_build(f, 2 * n), Mp = plain.modulus_build(f, 2 * n);
    Gf2Poly R = e.poly_new(2 * n), W = plain.poly_new(2 * n);
    e.poly_mul(R.get(), a.get(), b.get());
    plain.poly_mul(W.get(), a.get(), b.get());
    EXPECT_TRUE(same(R, W)) << "product";
    e.poly_mulmod(R.get(), a.get(), b.get(), M);
    plain.poly_mulmod(W.get(), a.get(), b.get(), Mp);
    EXPECT_TRUE(same(R, W)) << "product modulo f";
    e.poly_mulmod(R.get(), a.get(), a.get(), M);
    plain.poly_mulmod(W.get(), a.get(), a.get(), Mp);
    EXPECT_TRUE(same(R, W)) << "square modulo f";
  }
}

// Interval products by kept runs of factors against the factors multiplied
// in one by one (the plain form): moduli at the degree the runs start from
// and around word boundaries past it, run lengths that divide l and that do
// not, one thread and three (the runs' coefficients made side by side, and
// with products split from 8 words). The h_k and H are random reduced
// polynomials: the product's value does not depend on them being powers.
// Each modulus gets an engine made for its degree, as the program makes
// it, so the arena holds no more than the estimate for it: a long run of 32
// factors at degree 8000 takes the most of the estimate's terms.
TEST(Gf2Engine, KeptIntervalFactorsAgainstOneByOne) {
  struct Shape {
    uint32_t n, l, uses;
  };
  const Shape shapes[] = {{1500, 40, 40}, {1535, 33, 100}, {1536, 200, 40}, {1537, 30, 1000}, {1600, 700, 100000}, {2112, 64, 1000}, {8000, 700, 100000}};
  std::mt19937_64 rng(66);
  for (const unsigned threads : {1u, 3u}) {
    kelbo::Gf2Kernel k = kelbo::gf2_kernel_for(kelbo::cpu_probe());
    if (threads > 1) k.split_words = 8;
    const auto ctx = kelbo::gf2_context_build(k);
    kelbo::ThreadPool pool(threads, 3);
    const kelbo::ViewShare share{threads > 1 ? &pool : nullptr, threads - 1, nullptr};
    for (const Shape& s : shapes) {
      kelbo::Workspace ws;
      Gf2Engine e(*ctx, ws, s.n, share);
      SCOPED_TRACE(std::to_string(threads) + " threads, deg f = " + std::to_string(s.n) + ", l = " +
                   std::to_string(s.l));
      const Gf2Poly f = packed(e, gf2test::random_poly(rng, s.n));
      const auto M = e.modulus_build(f, 2 * s.n);
      std::vector<Gf2Poly> h, given;
      for (uint32_t i = 0; i < s.l; ++i) h.push_back(packed(e, gf2test::random_poly(rng, s.n - 1 - rng() % 70)));
      h[s.l / 2] = packed(e, gf2test::random_poly(rng, 5));  // a block too short for a row
      for (const Gf2Poly& hk : h) given.push_back(e.poly_clone(hk));
      const auto K = e.interval_factors_prepare(given, s.l, M, s.uses);
      ASSERT_GT(K.run, 0u);
      EXPECT_TRUE(given.empty()) << "the rows take the blocks";
      for (int trial = 0; trial < 2; ++trial) {
        const Gf2Poly H = packed(e, gf2test::random_poly(rng, s.n - 1 - trial * 64));
        Gf2Poly want = e.poly_new(s.n), factor = e.poly_new(s.n), got = e.poly_new(s.n);
        e.poly_set_constant(want.get(), 1);
        for (const Gf2Poly& hk : h) {
          e.poly_sub(factor.get(), H.get(), hk.get());
          e.poly_mulmod(want.get(), want.get(), factor.get(), M);
        }
        e.interval_product_kept(got.get(), H.get(), K, M);
        EXPECT_TRUE(holds(e, got, unpacked(e, want))) << "run of " << K.run;
      }
      EXPECT_EQ(ws.arena.top, 0u);
    }
    kelbo::Workspace ws;
    Gf2Engine e(*ctx, ws, 1499, share);
    const Gf2Poly f = packed(e, gf2test::random_poly(rng, 1499));
    std::vector<Gf2Poly> h;
    for (int i = 0; i < 3; ++i) h.push_back(packed(e, gf2test::random_poly(rng, 1000)));
    EXPECT_EQ(e.interval_factors_prepare(h, 3, e.modulus_build(f, 2998), 40).run, 0u) << "below the runs' degree";
    EXPECT_EQ(h.size(), 3u) << "nothing kept, the h_k stay";
    EXPECT_EQ(ws.arena.top, 0u);
  }
}

// Powers of the Frobenius map by composition with a table against k
// squarings (the plain form): moduli from the degree composition starts at,
// with one group of chunks (32 and 33 chunks), a group and one more, and
// three groups (tables of 64 and 128 rows); zero, one, random and all-ones
// arguments; in every form this processor runs (the table sums are written
// for each register width; the longest modulus not in the portable form,
// whose products are slow, while the pclmul form takes the same table sums),
// on one thread, and on three and eight with products split from 8 words
// (the two shortest moduli) and, from 64 words, a group's table sums and
// products in parts: tiles and chunks that the threads do not divide evenly,
// a last tile of two words, a top group of one chunk.
TEST(Gf2Engine, FrobeniusByCompositionAgainstSquarings) {
  std::mt19937_64 rng(67);
  for (const kelbo::Gf2Form form : gf2test::forms()) {
    for (const unsigned threads : {1u, 3u, 8u}) {
      kelbo::Gf2Kernel kernel = kelbo::gf2_kernel_of(form);
      if (threads > 1) kernel.split_words = 8;
      const auto ctx = kelbo::gf2_context_build(kernel);
      kelbo::ThreadPool pool(threads, 3);
      kelbo::Workspace ws;
      Gf2Engine e(*ctx, ws, 2 * 16500, kelbo::ViewShare{threads > 1 ? &pool : nullptr, threads - 1, nullptr});
      for (const uint32_t n : {2000u, 2049u, 8200u, 16500u}) {
        // Portable products are slow (the pclmul form takes the same table
        // sums and parts).
        if (form == kelbo::Gf2Form::portable && (n > 8200 || (threads > 1 && n > 2049))) continue;
        const uint32_t k = n < 10000 ? 50 : 150;  // where the table pays
        SCOPED_TRACE(std::string(kelbo::gf2_form_name(form)) + ", " + std::to_string(threads) +
                     " threads, deg f = " + std::to_string(n));
        const Gf2Poly f = packed(e, gf2test::random_poly(rng, n));
        const auto M = e.modulus_build(f, 2 * n);
        const auto squarings = e.frobenius_prepare(f, k, M, 1);
        ASSERT_EQ(squarings.m, 0u);
        Gf2Poly G = e.poly_new(n);
        e.frobenius_apply(G.get(), e.x(), squarings, M);
        const auto table = e.frobenius_prepare(G, k, M, 100);
        ASSERT_GT(table.m, 0u);
        for (const Poly& a : {Poly{}, Poly{1}, gf2test::random_poly(rng, n - 1), gf2test::ones(n - 1),
                              gf2test::random_poly(rng, n / 3)}) {
          const Gf2Poly A = packed(e, a);
          Gf2Poly got = e.poly_new(n), want = e.poly_new(n);
          e.frobenius_apply(got.get(), A.get(), table, M);
          e.frobenius_apply(want.get(), A.get(), squarings, M);
          EXPECT_TRUE(holds(e, got, unpacked(e, want))) << "argument of " << a.size() << " coefficients";
        }
      }
      EXPECT_EQ(ws.arena.top, 0u);
    }
  }
}

// The entries of one factorization, and what the stages printed at "-vv".
template <class E>
std::pair<std::vector<factorcheck::Factor>, std::string> factor_with(E& e, const Poly& input) {
  support::use_prime(2);
  const Polynomial poly = support::block_of(input);
  kelbo::Factored out;
  testing::internal::CaptureStderr();
  kelbo::factor_polynomial(e, poly.get(), out, kelbo::Progress{2});
  const std::string err = testing::internal::GetCapturedStderr();
  return {support::factors_of(out), err};
}

// Both engines on the same inputs, their generators seeded apart: random ones
// of degrees around the word boundaries and crossovers, powers (the
// square-free recursion) and products of many small factors (the
// equal-degree splitting).
TEST(Gf2Factoring, SameEntriesAndProgressAsTheGeneralEngine) {
  std::mt19937_64 rng(63);
  std::vector<Poly> inputs;
  for (std::size_t d : {1, 2, 3, 5, 8, 13, 63, 64, 65, 127, 128, 129, 200, 600, 1700, 2500}) inputs.push_back(gf2test::random_poly(rng, d));
  inputs.push_back(naive::pow(gf2test::random_poly(rng, 10), 12, 2));
  inputs.push_back(naive::mul(naive::pow({0, 1}, 70, 2), naive::pow({1, 1}, 33, 2), 2));
  Poly many{1};
  for (const Poly& f : {Poly{0, 1}, Poly{1, 1}, Poly{1, 1, 1}, Poly{1, 1, 0, 1}, Poly{1, 0, 1, 1}, Poly{1, 1, 0, 0, 1},
                        Poly{1, 0, 0, 1, 1}, Poly{1, 1, 1, 1, 1}})
    many = naive::mul(many, f, 2);
  inputs.push_back(naive::mul(many, naive::pow(many, 3, 2), 2));
  const auto packed_ctx = kelbo::gf2_context_build(kelbo::cpu_probe());
  for (const Poly& input : inputs) {
    SCOPED_TRACE("degree " + std::to_string(input.size() - 1));
    const uint32_t D = static_cast<uint32_t>(input.size() - 1);
    kelbo::Workspace packed_ws(5);
    Gf2Engine packed(*packed_ctx, packed_ws, D);
    support::EngineScope general(2, D);
    const auto [got, got_err] = factor_with(packed, input);
    const auto [want, want_err] = factor_with(*general, input);
    EXPECT_EQ(factorcheck::format_result_line(got), factorcheck::format_result_line(want));
    EXPECT_EQ(got_err, want_err);
    if (input.size() <= 130) {
      EXPECT_EQ(factorcheck::check_factorization(input, got, 2), "");
    }
  }
}

}  // namespace

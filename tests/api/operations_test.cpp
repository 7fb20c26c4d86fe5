// The operations short of a factorization, each against an independent
// check: roots against evaluation at every element (small fields) and
// against the factorization's linear factors (large ones); square-free and
// distinct-degree decompositions multiplied back with the naive reference,
// their parts checked by naive gcds and Frobenius powers; random
// irreducibles by the reference's irreducibility test; texts read back by
// the parser; the same through C.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "api_check.hpp"
#include "kelbo/kelbo.h"

namespace apitest {
namespace {

using naive::Poly;
using Signed = std::vector<std::int64_t>;

// Widens residues to std::int64_t, so the calls below hand the library signed coefficients.
Signed signed_of(const Poly& a) { return Signed(a.begin(), a.end()); }

// Polynomials with repeated roots and factors: products of powers of small
// random factors (multiplicities up to p + 1, so that p-th powers occur),
// times a random leading coefficient.
Poly repeated_product(std::mt19937_64& rng, std::uint64_t p, std::size_t max_degree) {
  // The constant lies in 1..p-1 and so is never zero; over GF(2) it is always 1.
  Poly f{1 + rng() % (p - 1)};
  // Stops once f has degree max_degree / 2 or more. The last factor may overshoot: with max_degree
  // 24, f of degree 11 times a cubic to the 5th reaches 26. Each g is asked for with degree 1 to
  // 3, since constants would not make f grow.
  while (f.size() < max_degree / 2 + 1) {
    const Poly g = random_poly(rng, 1 + rng() % 3, p, true);
    // The exponent runs over 1..3 for p = 2, 1..4 for p = 3 and 1..5 from p = 5 on, so a single
    // draw can give a p-th power for p up to 5.
    f = naive::mul(f, naive::pow(g, 1 + rng() % (p + 1 < 5 ? p + 1 : 5), p), p);
  }
  return f;
}

// The multiplicity of x - a in f, by repeated division.
std::uint32_t multiplicity_at(Poly f, std::uint64_t a, std::uint64_t p) {
  // x - a, lowest coefficient first and reduced: a = 2 over GF(5) gives {3, 1}. The outer % p
  // turns the p that a = 0 would give into 0.
  const Poly linear{(p - a) % p, 1};
  std::uint32_t m = 0;
  // f must not be zero, which divides exactly for ever. Otherwise each exact division lowers the
  // degree by one, and a nonzero constant leaves itself as remainder and ends the loop.
  for (;;) {
    Poly q, r;
    naive::divmod(f, linear, p, q, r);
    naive::trim(r);
    // A zero remainder is accepted both as an empty vector and as a single 0.
    if (!(r.size() == 1 && r[0] == 0) && !r.empty()) return m;
    f = q;
    ++m;
  }
}

TEST(Roots, EveryElementOfSmallFields) {
  std::mt19937_64 rng(29);
  for (std::uint64_t p : {2u, 3u, 5u, 7u, 13u}) {
    for (int k = 0; k < 12; ++k) {
      const Poly f = k % 2 ? repeated_product(rng, p, 24) : random_poly(rng, 1 + rng() % 20, p);
      std::vector<kelbo::Root> want;
      // Going through a in ascending order also fixes the order expected of roots(), because the
      // vectors are compared element by element.
      for (std::uint64_t a = 0; a < p; ++a)
        if (const std::uint32_t m = multiplicity_at(f, a, p)) want.push_back({static_cast<std::uint32_t>(a), m});
      EXPECT_EQ(kelbo::roots(kelbo::PrimeField(p), signed_of(f)), want) << "p=" << p << " k=" << k;
    }
  }
}

// These fields are too large to try every element, so the expected roots are read off factor(), a
// different operation of the same library.
TEST(Roots, LinearFactorsOfLargeFields) {
  std::mt19937_64 rng(30);
  for (std::uint64_t p : {65521u, 2147483647u}) {
    kelbo::Factorizer k{kelbo::PrimeField(p)};
    for (std::size_t d : {1u, 5u, 60u, 400u}) {
      // A few roots planted among random factors, one of them twice.
      Poly f = random_poly(rng, d, p, true);
      for (int r = 0; r < 4; ++r) f = naive::mul(f, Poly{(p - rng() % p) % p, 1}, p);
      // The constant p - 7 makes 7 a root in each round, whatever the random factors are.
      f = naive::mul(f, Poly{p - 7, 1}, p);
      const Coefficients c = coefficients_of(f);
      std::vector<kelbo::Root> want;
      // A monic factor x + c has the root p - c, except that c = 0 must give 0 and not p, which is
      // no reduced residue.
      for (const kelbo::Factor& e : k.factor(c).factors)
        if (e.degree() == 1) want.push_back({e.coefficients[0] == 0 ? 0 : static_cast<std::uint32_t>(p - e.coefficients[0]), e.multiplicity});
      // Factors and roots come in different orders: over GF(101), (x+10) (x+91) has the roots 91
      // and 10. No value occurs twice, so comparing values is enough.
      std::sort(want.begin(), want.end(), [](const kelbo::Root& a, const kelbo::Root& b) { return a.value < b.value; });
      EXPECT_EQ(k.roots(signed_of(f)), want) << "p=" << p << " d=" << d;
    }
  }
}

TEST(SquareFree, PartsMultiplyBackAndAreCoprimeAndSquareFree) {
  std::mt19937_64 rng(31);
  for (std::uint64_t p : {2u, 3u, 5u, 101u, 65521u}) {
    for (int k = 0; k < 6; ++k) {
      const Poly f = repeated_product(rng, p, 40);
      const kelbo::Factorization r = kelbo::square_free(kelbo::PrimeField(p), signed_of(f));
      Poly back{r.leading};
      std::uint32_t last = 0;
      for (const kelbo::Factor& e : r.factors) {
        const Poly g(e.coefficients.begin(), e.coefficients.end());
        // Starting from last = 0, the strict comparison also rules out multiplicity 0 and two
        // parts sharing one multiplicity.
        EXPECT_GT(e.multiplicity, last) << "by ascending multiplicity";
        last = e.multiplicity;
        EXPECT_EQ(g.back(), 1u) << "monic";
        // The formal derivative of g. Reducing i modulo p makes the terms with p dividing i
        // vanish: x^3 + x over GF(3) gives {1, 0, 0}, trimmed to {1}. A constant g gets one zero
        // slot.
        Poly dg(g.size() > 1 ? g.size() - 1 : 1, 0);
        for (std::size_t i = 1; i < g.size(); ++i) dg[i - 1] = g[i] * (i % p) % p;
        naive::trim(dg);
        // One coefficient means a constant gcd, hence no repeated factor. If g were a p-th power,
        // its derivative would be zero and the gcd g itself, so that case is caught too.
        EXPECT_EQ(naive::gcd(g, dg, p).size(), 1u) << "square-free part, p=" << p;
        for (const kelbo::Factor& o : r.factors) {
          if (&o == &e) continue;
          EXPECT_EQ(naive::gcd(g, Poly(o.coefficients.begin(), o.coefficients.end()), p).size(), 1u) << "coprime";
        }
        back = naive::mul(back, naive::pow(g, e.multiplicity, p), p);
      }
      Poly t = f;
      naive::trim(t);
      EXPECT_EQ(back, t) << "p=" << p;
      // This holds only because f is not constant here: a nonzero constant is square-free too, as
      // checked below, but has no factor to list.
      const bool square_free = r.factors.size() == 1 && r.factors[0].multiplicity == 1;
      EXPECT_EQ(kelbo::is_square_free(kelbo::PrimeField(p), signed_of(f)), square_free) << "p=" << p;
    }
  }
  const kelbo::PrimeField gf5(5);
  EXPECT_TRUE(kelbo::is_square_free(gf5, Signed{3}));
  EXPECT_FALSE(kelbo::is_square_free(gf5, Signed{}));
  EXPECT_FALSE(kelbo::is_square_free(gf5, Signed{1, 0, 0, 0, 0, 1})) << "x^5 + 1 = (x + 1)^5";
  EXPECT_TRUE(kelbo::is_square_free(gf5, Signed{0, 1}));
}

TEST(DistinctDegree, ProductsMultiplyBackWithTheRightDegrees) {
  std::mt19937_64 rng(32);
  for (std::uint64_t p : {2u, 3u, 7u, 101u}) {
    for (int k = 0; k < 6; ++k) {
      const Poly f = k % 2 ? repeated_product(rng, p, 30) : random_poly(rng, 1 + rng() % 30, p);
      const kelbo::DistinctDegree r = kelbo::distinct_degree(kelbo::PrimeField(p), signed_of(f));
      Poly back{r.leading};
      std::uint32_t last = 0;
      for (const kelbo::DegreeProduct& e : r.products) {
        const Poly g(e.coefficients.begin(), e.coefficients.end());
        EXPECT_GT(e.degree, last);
        last = e.degree;
        // A product of irreducibles of degree d has a degree divisible by d: three quadratics give
        // 6.
        EXPECT_EQ((g.size() - 1) % e.degree, 0u);
        // Every irreducible factor of g has degree d: g divides x^(p^d) - x
        // once made square-free, and no factor has a smaller degree.
        const Poly x{0, 1};
        // The gcd with x^(p^j) - x collects the distinct irreducible factors whose degree divides
        // j, so it must stay constant for each j below e.degree.
        for (std::uint32_t j = 1; j <= e.degree; ++j) {
          const Poly h = naive::sub(naive::frobenius(j, g, p), x, p);
          const std::size_t common = naive::gcd(g, h, p).size() - 1;
          if (j < e.degree) {
            EXPECT_EQ(common, 0u) << "a factor of degree " << j << " among degree " << e.degree;
          } else {
            // Not compared with the full degree, since g may hold repeated factors: over GF(2),
            // (x+1)^2 and x^2 - x share only x+1.
            EXPECT_GT(common, 0u);
          }
        }
        back = naive::mul(back, g, p);
      }
      Poly t = f;
      naive::trim(t);
      EXPECT_EQ(back, t) << "p=" << p;
    }
  }
}

TEST(RandomIrreducible, IrreducibleOfTheDegreeAndSeeded) {
  for (std::uint64_t p : {2u, 3u, 65521u, 2147483647u}) {
    // Three threads and one object for all degrees; the one-off call below must still give the
    // same polynomial for the same seed.
    kelbo::Factorizer k{kelbo::PrimeField(p), 3};
    // Degree 150 only over GF(2), where a try is cheap: about one polynomial
    // in d is irreducible, and each try is a test.
    for (std::uint32_t d : {1u, 2u, 7u, 40u, 150u}) {
      if (d == 150 && p != 2) continue;
      const Coefficients a = k.random_irreducible(d, 1), b = k.random_irreducible(d, 2);
      ASSERT_EQ(a.size(), d + 1);
      EXPECT_EQ(a.back(), 1u);
      EXPECT_TRUE(factorcheck::is_irreducible(Poly(a.begin(), a.end()), p)) << "p=" << p << " d=" << d;
      EXPECT_TRUE(factorcheck::is_irreducible(Poly(b.begin(), b.end()), p));
      EXPECT_EQ(kelbo::random_irreducible(kelbo::PrimeField(p), d, 1), a) << "one seed, one polynomial";
      // Small degrees have too few candidates for two seeds to differ reliably: over GF(2),
      // x^2+x+1 is the only irreducible quadratic, while degree 7 has 18.
      if (d >= 7) {
        EXPECT_NE(a, b) << "two seeds, p=" << p << " d=" << d;
      }
    }
  }
  try {
    kelbo::random_irreducible(kelbo::PrimeField(5), 0, 1);
    ADD_FAILURE();
  } catch (const kelbo::Error& e) {
    EXPECT_EQ(e.status(), kelbo::Status::invalid_argument);
    EXPECT_STREQ(e.what(), "An irreducible polynomial has degree 1 or more!\n");
  }
  try {
    // The degree fits in 32 bits, so it is refused for the memory it would take and not as a
    // malformed argument.
    kelbo::random_irreducible(kelbo::PrimeField(5), 4000000000u, 1);
    ADD_FAILURE();
  } catch (const kelbo::Error& e) {
    EXPECT_EQ(e.status(), kelbo::Status::degree_too_large);
    EXPECT_STREQ(e.what(), "Degree 4000000000 needs more memory than this machine has!\n");
  }
}

TEST(ToText, ReadsBackAndWritesAsTheResultLine) {
  const kelbo::PrimeField gf5(5);
  const struct {
    Signed c;
    const char* text;
  } rows[] = {{{}, "0"}, {{0, 0}, "0"}, {{7}, "2"}, {{-1, 1}, "x+4"}, {{1, 0, 1}, "x^2+1"},
              {{0, 3}, "3x"}, {{1, 2, 0, 1, 0}, "x^3+2x+1"}, {{0, 0, 5, 1}, "x^3"}};
  for (const auto& r : rows) {
    const std::string text = kelbo::to_text(gf5, r.c);
    EXPECT_EQ(text, r.text);
    // The texts are compared, not the coefficients, because a row may be unreduced or have zeros
    // on top: {-1, 1} reads back as 4 and 1.
    Signed back;
    for (std::uint32_t v : kelbo::parse(gf5, text)) back.push_back(v);
    EXPECT_EQ(kelbo::to_text(gf5, back), text) << "read back";
  }
}

// The same operations through C, against the C++ answers.
TEST(COperations, AgreeWithCpp) {
  kelbo_factorizer* f = nullptr;
  kelbo_result* r = nullptr;
  ASSERT_EQ(kelbo_factorizer_new(1, &f), KELBO_OK);
  ASSERT_EQ(kelbo_result_new(&r), KELBO_OK);
  ASSERT_EQ(kelbo_set_field(f, 7), KELBO_OK);
  const kelbo::PrimeField gf7(7);
  const Signed c{-1, 0, 0, 0, 0, 0, 0, 1, 0, 1};  // x^9 + x^7 - 1
  const Signed sq{1, 2, 1};                      // (x + 1)^2
  std::uint32_t* roots = nullptr;
  std::uint32_t* counts = nullptr;
  std::size_t n = 0;
  ASSERT_EQ(kelbo_roots(f, sq.data(), sq.size(), &roots, &counts, &n), KELBO_OK);
  ASSERT_EQ(n, 1u);
  // -1 is 6 modulo 7, and the square gives it multiplicity 2.
  EXPECT_EQ(roots[0], 6u);
  EXPECT_EQ(counts[0], 2u);
  // Both arrays were handed out by kelbo_roots, and each is released by its own kelbo_free.
  kelbo_free(roots);
  kelbo_free(counts);
  int answer = -1;
  ASSERT_EQ(kelbo_is_square_free(f, sq.data(), sq.size(), &answer), KELBO_OK);
  EXPECT_EQ(answer, 0);
  ASSERT_EQ(kelbo_square_free(f, sq.data(), sq.size(), r), KELBO_OK);
  char line[64];
  ASSERT_EQ(kelbo_format(r, line, sizeof line, nullptr), KELBO_OK);
  EXPECT_STREQ(line, "(x+1)^2\n");
  ASSERT_EQ(kelbo_distinct_degree(f, c.data(), c.size(), r), KELBO_OK);
  const kelbo::DistinctDegree d = kelbo::distinct_degree(gf7, c);
  ASSERT_EQ(kelbo_result_count(r), d.products.size());
  for (std::size_t i = 0; i < d.products.size(); ++i) {
    // For a distinct-degree result, by receives the common degree of the irreducible factors,
    // while degree is that of the whole product, hence degree + 1 coefficients. The pointer is
    // only read here, not freed.
    std::uint32_t degree = 0, by = 0;
    const std::uint32_t* coefficients = nullptr;
    ASSERT_EQ(kelbo_result_factor(r, i, &degree, &by, &coefficients), KELBO_OK);
    EXPECT_EQ(by, d.products[i].degree);
    EXPECT_EQ(Coefficients(coefficients, coefficients + degree + 1), d.products[i].coefficients);
  }
  // r was refilled by kelbo_distinct_degree, so the format call that worked on the square-free
  // result is now refused.
  EXPECT_EQ(kelbo_format(r, line, sizeof line, nullptr), KELBO_INVALID_ARGUMENT) << "no result line of degrees";
  std::uint32_t* g = nullptr;
  ASSERT_EQ(kelbo_random_irreducible(f, 5, 9, &g, &n), KELBO_OK);
  EXPECT_EQ(Coefficients(g, g + n), kelbo::random_irreducible(gf7, 5, 9));
  kelbo_free(g);
  std::size_t length = 0;
  // A null buffer of size 0 only asks for the length: x^2+2x+1 has 8 characters, the terminating
  // zero not counted.
  ASSERT_EQ(kelbo_to_text(f, sq.data(), sq.size(), nullptr, 0, &length), KELBO_OK);
  EXPECT_EQ(length, 8u);
  ASSERT_EQ(kelbo_to_text(f, sq.data(), sq.size(), line, sizeof line, nullptr), KELBO_OK);
  EXPECT_STREQ(line, "x^2+2x+1");
  EXPECT_EQ(kelbo_random_irreducible(f, 0, 1, &g, &n), KELBO_INVALID_ARGUMENT);
  // The message is read from f, so this has to come before f is freed.
  EXPECT_STREQ(kelbo_message(f), "An irreducible polynomial has degree 1 or more!\n");
  kelbo_result_free(r);
  kelbo_factorizer_free(f);
}

}  // namespace
}  // namespace apitest

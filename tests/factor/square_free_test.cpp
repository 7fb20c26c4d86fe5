// square_free_factor: multiplicity -> product of the factors of that
// multiplicity, including multiplicities that are multiples of p, for both
// engines.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>

#include "support/engines.hpp"
#include "factor/known_factors.hpp"
#include "factor/square_free.hpp"

namespace {

using naive::Poly;
using Map = std::map<uint32_t, Poly>;


// Copies the coefficients into plain polynomials, so that results compare by value with maps
// written out in a test.
Map to_naive_map(const kelbo::SquareFreeMap& m) {
  Map r;
  for (const auto& [k, v] : m) r.emplace(k, support::to_naive(v));
  return r;
}

// Runs the stage on a monic f over GF(p); checks that f is only read.
template <class E>
Map square_free_of(uint32_t p, const Poly& f, int verbosity = 0) {
  // The workspace is sized to the exact degree, so f must have at least one coefficient. The
  // result is converted before the scope ends.
  support::EngineScope scope(p, static_cast<uint32_t>(f.size() - 1));
  const kelbo::Polynomial in = support::block_of(f);
  kelbo::SquareFreeMap map;
  kelbo::square_free_factor(*scope, in, map, kelbo::Progress{verbosity});
  EXPECT_EQ(support::to_naive(in), f) << "the input was changed";
  return to_naive_map(map);
}

// Coefficients are listed from the constant term up, so {2, 0, 3, 0, 1} is x^4 + 3x^2 + 2.
// Multiplicities that do not occur must be absent from the map. In the x^3 row over GF(2) the
// derivative is x^2 and so is the gcd, which leaves x once plus the square of x, giving 1 + 2 * 1
// = 3.
TEST(SquareFree, HandDerivedMaps) {
  const struct {
    uint32_t p;
    Poly f;
    Map expected;
    const char* what;
  } rows[] = {
      {5, {1, 1}, {{1, {1, 1}}}, "linear"},
      {5, {1, 2, 1}, {{2, {1, 1}}}, "(x+1)^2"},
      {5, {0, 0, 1, 1}, {{1, {1, 1}}, {2, {0, 1}}}, "x^2 (x+1)"},
      {5, {1, 0, 0, 0, 0, 1}, {{5, {1, 1}}}, "(x+1)^5: zero derivative, found by the recursion"},
      {5, {2, 0, 3, 0, 1}, {{1, {2, 0, 3, 0, 1}}}, "(x^2+1)(x^2+2) is square-free"},
      {2, {0, 0, 0, 1}, {{3, {0, 1}}}, "x^3: Yun and the recursion merge to 3"},
      {2, {0, 0, 0, 0, 1}, {{4, {0, 1}}}, "x^4: two levels of recursion"},
      {2, {0, 0, 0, 0, 1, 0, 1}, {{2, {1, 1}}, {4, {0, 1}}}, "x^4 (x+1)^2"},
      {3, {0, 0, 0, 1, 1}, {{1, {1, 1}}, {3, {0, 1}}}, "x^3 (x+1): multiplicity exactly p"},
      {3, {0, 0, 0, 0, 1, 1}, {{1, {1, 1}}, {4, {0, 1}}}, "x^4 (x+1): multiplicity p+1"},
  };
  for (const auto& r : rows) EXPECT_EQ(square_free_of<kelbo::Engine>(r.p, r.f), r.expected) << r.what;
}

// Calls the stage directly, because square_free_of returns converted copies and would lose the
// identity of the block. The pointer comparison demands that the map hold the very block passed
// in, not an equal one. The size is asserted first, since begin() of an empty map must not be
// dereferenced.
TEST(SquareFree, ConstantIsSharedUnderOne) {
  support::EngineScope scope(5, 0);
  const kelbo::Polynomial one = support::block_of({1});
  kelbo::SquareFreeMap map;
  kelbo::square_free_factor(*scope, one, map, kelbo::Progress{});
  ASSERT_EQ(map.size(), 1u);
  ASSERT_EQ(map.begin()->first, 1u);
  EXPECT_EQ(map.begin()->second.get(), one.get());
}

// Random factors with multiplicities around 1, p, p^2 and p^2 + 1, where Yun's
// loop, the p-th root and the merge all have work to do.
TEST(SquareFree, KnownFactorsWithMultiplicitiesUpToPSquaredPlusOne) {
  // A row list may not ask for more irreducibles of a degree than the field has, or
  // fresh_irreducible would never return. The first case already uses both linear polynomials, the
  // one quadratic and both cubics over GF(2).
  const struct {
    uint32_t p;
    std::vector<std::pair<size_t, uint32_t>> rows;  // (degree, multiplicity) of each factor
  } cases[] = {
      {2, {{1, 5}, {1, 4}, {2, 3}, {3, 2}, {3, 1}}},
      {2, {{1, 1}, {2, 4}, {3, 5}, {4, 6}, {4, 8}}},
      {3, {{1, 10}, {1, 9}, {1, 3}, {2, 4}, {2, 1}, {3, 2}}},
      {3, {{2, 10}, {2, 6}, {1, 7}, {4, 1}}},
      {5, {{1, 26}, {1, 25}, {1, 5}, {2, 6}, {2, 4}, {3, 1}}},
      {5, {{2, 26}, {1, 10}, {3, 11}, {1, 1}}},
  };
  // The fixed seed makes the factors the same on every run, so a failing case can be repeated.
  std::mt19937_64 rng(2024);
  for (const auto& c : cases) {
    const known::Factored k = known::assemble(rng, c.p, c.rows);
    EXPECT_EQ(square_free_of<kelbo::Engine>(c.p, k.expand(c.p)), k.by_multiplicity(c.p)) << "p=" << c.p;
  }
}

// The number in each line is the degree at that level. x^4 and x^2 have zero derivative over
// GF(2), so each passes its square root down, and x at degree 1 needs no further recursion. On the
// way back the multiplicity of x doubles twice, from 1 to 2 to 4. The text is compared exactly, so
// a change in wording or order fails here.
TEST(SquareFree, VerboseRecursionOfXToTheFourOverGF2) {
  testing::internal::CaptureStderr();
  const Map m = square_free_of<kelbo::Engine>(2, {0, 0, 0, 0, 1}, 1);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(m, (Map{{4, {0, 1}}}));
  EXPECT_EQ(err,
            "SF(4) entering.\n"
            "SF(4) recursion.\n"
            "SF(2) entering.\n"
            "SF(2) recursion.\n"
            "SF(1) entering.\n"
            "SF(2) combining results.\n"
            "SF(4) combining results.\n");
}

}  // namespace

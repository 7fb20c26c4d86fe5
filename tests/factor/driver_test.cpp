// factor_less and the driver's handling of constants, leading coefficients
// and untrimmed input, with the expected lists worked out by hand.
#include <gtest/gtest.h>

#include <cstdlib>
#include <utility>
#include <vector>

#include "factor/driver.hpp"
#include "support/engines.hpp"
#include "support/factor_assert.hpp"

namespace {

using naive::Poly;
using Entries = std::vector<std::pair<uint32_t, Poly>>;

// Two tables drive these tests, one for the ordering predicate and one for whole factorizations.
// The first calls factor_less directly on pairs of entries, mostly in both directions. The second
// runs factor_polynomial on small inputs and compares the complete ordered list with the expected
// one, then has the independent checker judge the same output. Each row sets its own field and
// workspace, so rows do not depend on each other.
TEST(FactorLess, DegreeFirstThenCoefficientsFromTheTop) {
  // With this p, 2147483646 is p - 1, a reduced coefficient. Read as -1 it would sort below 1 and
  // flip the row that uses it.
  support::use_prime(2147483647);
  const struct {
    Poly a, b;
    bool less;
    const char* what;
  } rows[] = {
      {{5, 1}, {0, 0, 1}, true, "lower degree first"},
      {{0, 0, 1}, {5, 1}, false, "higher degree after"},
      {{4, 2, 1}, {1, 3, 1}, true, "x coefficient decides before the constant"},
      {{1, 3, 1}, {4, 2, 1}, false, "x coefficient decides before the constant, reversed"},
      {{1, 1}, {2, 1}, true, "constant term last"},
      {{2, 1}, {1, 1}, false, "constant term last, reversed"},
      {{1, 2, 1}, {1, 2, 1}, false, "equal polynomials"},
      {{0, 1}, {1, 1}, true, "zero constant term is smallest"},
      {{0, 2147483646, 1}, {2147483646, 1, 1}, false, "coefficients compare as unsigned residues"},
      {{7, 1, 3}, {0, 2, 2}, false, "top coefficient first even when not monic"},
      {{9}, {3}, false, "constants by value"},
  };
  for (const auto& r : rows) {
    // The counts differ on purpose: 1 against 7 here and 9 against 7 below, so a comparison that
    // looked at counts would fail one of the two checks.
    const kelbo::FactorEntry a{1, support::block_of(r.a)}, b{7, support::block_of(r.b)};
    EXPECT_EQ(kelbo::factor_less(a, b), r.less) << r.what;
    const kelbo::FactorEntry a_other_count{9, support::block_of(r.a)};
    EXPECT_EQ(kelbo::factor_less(a_other_count, b), r.less) << r.what << " (counts take no part)";
  }
}


// slots are stored as given: the recorded degree is slots.size() - 1 even when
// the top slots are zero.
TEST(Driver, HandDerivedLists) {
  const struct {
    uint32_t p;
    // Constant term first: {3, 4, 4, 2, 0, 0} is 2x^3 + 4x^2 + 4x + 3.
    Poly slots;
    Entries expected;
    const char* what;
  } rows[] = {
      {5, {3}, {{1, {3}}}, "a constant is its own entry"},
      {5, {0}, {{1, {}}}, "zero is the entry (1, 0)"},
      {5, {0, 1, 0, 0}, {{1, {0, 1}}}, "x^3 + 0x^3 + x is x"},
      {5, {2, 0, 0, 0}, {{1, {2}}}, "only the constant 2 is nonzero"},
      {5, {1, 2, 1}, {{2, {1, 1}}}, "(x+1)^2"},
      {5, {3, 0, 3}, {{1, {3}}, {1, {2, 1}}, {1, {3, 1}}}, "3 (x+2) (x+3)"},
      {5, {0, 0, 1, 1}, {{1, {1, 1}}, {2, {0, 1}}}, "multiplicity before degree: (x+1) (x)^2"},
      {5, {1, 0, 1}, {{1, {2, 1}}, {1, {3, 1}}}, "monic input has no leading entry"},
      {5, {3, 4, 4, 2, 0, 0}, {{1, {2}}, {1, {2, 1}}, {1, {2, 0, 1}}}, "2 (x+2) (x^2+2), untrimmed"},
      {2, {0, 1, 0, 0, 1}, {{1, {0, 1}}, {1, {1, 1}}, {1, {1, 1, 1}}}, "x^4 + x over GF(2)"},
      {3, {0, 0, 0, 1, 1}, {{1, {1, 1}}, {3, {0, 1}}}, "(x+1) (x)^3 over GF(3)"},
  };
  for (const auto& r : rows) {
    support::use_prime(r.p);
    // Every row needs at least one slot, since an empty one would wrap this subtraction.
    const uint32_t D = static_cast<uint32_t>(r.slots.size() - 1);
    support::EngineScope scope(r.p, D);
    const kelbo::Polynomial input = support::block_of(r.slots);
    kelbo::Factored out;
    // A fixed state makes any random splits repeat from run to run.
    scope.ws.rng.state = 1;
    kelbo::factor_polynomial(*scope, input.get(), out, kelbo::Progress{});
    Entries got;
    for (const auto& e : support::listed(out)) got.emplace_back(e.count, support::to_naive(e.poly));
    EXPECT_EQ(got, r.expected) << r.what;
    EXPECT_TRUE(support::is_factorization(r.slots, out, r.p)) << r.what;
    // The caller's block, recorded degree and untrimmed slots included, is untouched.
    ASSERT_EQ(input->deg, D) << r.what;
    // The assertion above ends the test if the degree changed, so D is still the block's last slot
    // here.
    for (uint32_t i = 0; i <= D; ++i) EXPECT_EQ(input[i], r.slots[i]) << r.what << " slot " << i;
  }
}

}  // namespace

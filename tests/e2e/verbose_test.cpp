// "-v" and "-vv": the stage messages and progress counters on standard error,
// derived from the message formats and the stages' steps.
#include <algorithm>

#include "kelbo_rows.hpp"
#include "reference/naive.hpp"

namespace e2e {
namespace {

// x^n - 1 over GF(p) with n | p-1: the factors x - a for the a with a^n = 1,
// printed as x + (p - a), ascending.
std::vector<unsigned> roots_of_unity_factors(unsigned n, unsigned p) {
  std::vector<unsigned> v;
  // Tries every nonzero residue in turn, which is cheap for a small p. Zero is left out because
  // 0^n is never 1. As n divides p - 1 and the nonzero residues form a cyclic group, exactly n
  // values of a pass. With n = 2 and p = 5, a = 1 and a = 4 pass, so 4 and then 1 are stored, for
  // the factors x + 4 and x + 1.
  for (unsigned a = 1; a < p; ++a)
    if (naive::mod_pow(a, n, p) == 1) v.push_back(p - a);
  // Rising a gives falling p - a, so the list is in descending order until this sort. The rows
  // compare the whole output line, where linear factors stand by ascending constant term, so an
  // unsorted list would not match.
  std::sort(v.begin(), v.end());
  // Each entry lies in 1 .. p - 1 and none occurs twice, since different a give different p - a.
  return v;
}

// Standard error is compared as exact text, so the space after the last counter and before the
// newline belongs to the expected string. The counters follow from t, the smallest t >= 1 with t^2
// >= floor(n / 2): degree 3 gives 1, degree 4 gives 2 and degree 10 gives 3, as 2^2 < 5 <= 3^2. In
// the rows for x^10 - 1 over GF(11) and x^1200 - 1 over GF(1201), n is p - 1, so every nonzero
// residue is a root and the constants are simply 1 .. n. A row without .out leaves that field at
// its default.
const std::vector<Row> kRows = {
    // x^4 over GF(2): two levels of square-free recursion, then one linear factor.
    {.name = "x4_over_gf2_square_free_recursion",
     .args = {"-v"}, .input = "gf 2\nx^4\n", .out = "(x)^4\n",
     .err = "Using GF(2)\n"
            "SF(4) entering.\n"
            "SF(4) recursion.\n"
            "SF(2) entering.\n"
            "SF(2) recursion.\n"
            "SF(1) entering.\n"
            "SF(2) combining results.\n"
            "SF(4) combining results.\n"
            "DD(1) entering.\n"
            "ED(1 of deg 1) entering.\n"},
    {.name = "x4_over_gf2_more_verbose_adds_nothing",
     .args = {"-vv"}, .input = "gf 2\nx^4\n", .out = "(x)^4\n",
     .err = "Using GF(2)\nSF(4) entering.\nSF(4) recursion.\nSF(2) entering.\nSF(2) recursion.\n"
            "SF(1) entering.\nSF(2) combining results.\nSF(4) combining results.\n"
            "DD(1) entering.\nED(1 of deg 1) entering.\n"},
    // x^3 + x^2 = (x+1) x^2: one distinct-degree call per multiplicity.
    {.name = "one_distinct_degree_call_per_multiplicity",
     .args = {"-v"}, .input = "gf 5\nx^3+x^2\n", .out = "(x+1) (x)^2\n",
     .err = "Using GF(5)\nSF(3) entering.\nDD(1) entering.\nED(1 of deg 1) entering.\n"
            "DD(1) entering.\nED(1 of deg 1) entering.\n"},
    {.name = "linear", .args = {"-vv"}, .input = "gf 5\nx+1\n", .out = "(x+1)\n", .err = "Using GF(5)\n" + kLinearStages},
    {.name = "constant_has_no_stages", .args = {"-vv"}, .input = "gf 5\n3\n", .out = "3\n", .err = "Using GF(5)\n"},
    {.name = "parse_error_has_no_stages",
     .args = {"-v"}, .input = "gf 5\nax\n", .err = "Using GF(5)\nCannot parse coefficient 'a'!\n"},

    // t = 1: "[1/1] [2/1] " for the baby steps, "[1/1] " for the giant steps.
    {.name = "irreducible_quadratic_t1",
     .args = {"-vv"}, .input = "gf 3\nx^2+1\n", .out = "(x^2+1)\n",
     .err = "Using GF(3)\n"
            "SF(2) entering.\n"
            "DD(2) entering.\n"
            "DD [1/5] computing h...\n"
            "[1/1] [2/1] \n"
            "DD [2/5] computing H...\n"
            "[1/1] \n"
            "DD [3/5] computing I...\n"
            "DD [4/5] computing F...\n"
            "DD [5/5] computing results...\n"
            "ED(1 of deg 2) entering.\n"},
    {.name = "irreducible_cubic_t1",
     .args = {"-vv"}, .input = "gf 2\nx^3+x+1\n", .out = "(x^3+x+1)\n",
     .err = "Using GF(2)\n"
            "SF(3) entering.\n"
            "DD(3) entering.\n"
            "DD [1/5] computing h...\n"
            "[1/1] [2/1] \n"
            "DD [2/5] computing H...\n"
            "[1/1] \n"
            "DD [3/5] computing I...\n"
            "DD [4/5] computing F...\n"
            "DD [5/5] computing results...\n"
            "ED(1 of deg 3) entering.\n"},
    // t = 2: no baby step after the first two.
    {.name = "irreducible_quartic_t2",
     .args = {"-vv"}, .input = "gf 2\nx^4+x+1\n", .out = "(x^4+x+1)\n",
     .err = "Using GF(2)\n"
            "SF(4) entering.\n"
            "DD(4) entering.\n"
            "DD [1/5] computing h...\n"
            "[1/2] [2/2] \n"
            "DD [2/5] computing H...\n"
            "[1/2] [2/2] \n"
            "DD [3/5] computing I...\n"
            "DD [4/5] computing F...\n"
            "DD [5/5] computing results...\n"
            "ED(1 of deg 4) entering.\n"},
    // Degree 10, t = 3: three items on each progress line.
    {.name = "irreducible_degree_10_t3",
     .args = {"-vv"}, .input = "gf 2\nx^10+x^3+1\n", .out = "(x^10+x^3+1)\n",
     .err = "Using GF(2)\n"
            "SF(10) entering.\n"
            "DD(10) entering.\n"
            "DD [1/5] computing h...\n"
            "[1/3] [2/3] [3/3] \n"
            "DD [2/5] computing H...\n"
            "[1/3] [2/3] [3/3] \n"
            "DD [3/5] computing I...\n"
            "DD [4/5] computing F...\n"
            "DD [5/5] computing results...\n"
            "ED(1 of deg 10) entering.\n"},
    {.name = "ten_linear_factors_t3",
     .args = {"-vv"}, .input = "gf 11\nx^10-1\n", .out = linear_factors(from_1_to(10)) + "\n",
     .err = "Using GF(11)\n"
            "SF(10) entering.\n"
            "DD(10) entering.\n"
            "DD [1/5] computing h...\n"
            "[1/3] [2/3] [3/3] \n"
            "DD [2/5] computing H...\n"
            "[1/3] [2/3] [3/3] \n"
            "DD [3/5] computing I...\n"
            "DD [4/5] computing F...\n"
            "DD [5/5] computing results...\n"
            "ED(10 of deg 1) entering.\n"},
    {.name = "ten_linear_factors_without_counters",
     .args = {"-v"}, .input = "gf 11\nx^10-1\n", .out = linear_factors(from_1_to(10)) + "\n",
     .err = "Using GF(11)\nSF(10) entering.\n" + distinct_degree_lines(10, false) + "ED(10 of deg 1) entering.\n"},

    // Equal-degree items every 500 factors, and a newline after them.
    {.name = "x1200_minus_1_over_gf1201_items_500_and_1000",
     .args = {"-vv"}, .input = "gf 1201\nx^1200-1\n", .out = linear_factors(from_1_to(1200)) + "\n",
     .err = "Using GF(1201)\nSF(1200) entering.\n" + distinct_degree_lines(1200, true) +
            "ED(1200 of deg 1) entering.\n[500/1200] [1000/1200] \n"},
    {.name = "x1200_minus_1_over_gf1201_without_counters",
     .args = {"-v"}, .input = "gf 1201\nx^1200-1\n", .out = linear_factors(from_1_to(1200)) + "\n",
     .err = "Using GF(1201)\nSF(1200) entering.\n" + distinct_degree_lines(1200, false) +
            "ED(1200 of deg 1) entering.\n"},
    // 499 divides 1996: 499 linear factors, fewer than 500, so no item and no newline.
    {.name = "x499_minus_1_over_gf1997_no_items",
     .args = {"-vv"}, .input = "gf 1997\nx^499-1\n", .out = linear_factors(roots_of_unity_factors(499, 1997)) + "\n",
     .err = "Using GF(1997)\nSF(499) entering.\n" + distinct_degree_lines(499, true) + "ED(499 of deg 1) entering.\n"},
};

KELBO_ROW_SUITE(Verbose, kRows);

// The helper itself, checked on the t = 3 line written out above.
TEST(VerboseLines, DerivedDistinctDegreeLinesMatchTheWrittenOutOnes) {
  // Rows that call the helper are only as good as the helper, so it is held against literal text
  // here. Degree 10 gives t = 3 and three items on both counter lines. The result ends with the
  // fifth DD message; the rows append the ED line themselves, because it depends on the number and
  // degree of the factors.
  EXPECT_EQ(distinct_degree_lines(10, true),
            "DD(10) entering.\nDD [1/5] computing h...\n[1/3] [2/3] [3/3] \nDD [2/5] computing H...\n"
            "[1/3] [2/3] [3/3] \nDD [3/5] computing I...\nDD [4/5] computing F...\nDD [5/5] computing results...\n");
  // The smallest case, t = 1, where the two counter lines differ: the first two baby steps are
  // both reported, giving [2/1], while there is a single giant step. A helper that printed t items
  // on both lines would pass the check above and fail here.
  EXPECT_EQ(distinct_degree_lines(2, true),
            "DD(2) entering.\nDD [1/5] computing h...\n[1/1] [2/1] \nDD [2/5] computing H...\n"
            "[1/1] \nDD [3/5] computing I...\nDD [4/5] computing F...\nDD [5/5] computing results...\n");
  // This is t for the degree 1200 rows, from 1200 / 2 = 600: 24^2 = 576 is too small and 25^2 =
  // 625 is enough.
  EXPECT_EQ(ceil_sqrt(600), 25u);
  // For degree 499 the halving rounds down to 249, and 15^2 = 225 < 249 <= 16^2 = 256, so t is 16.
  EXPECT_EQ(ceil_sqrt(249), 16u);
  // Confirms the count the last row depends on. 1996 = 4 * 499, so x^499 - 1 splits completely
  // over GF(1997) into 499 distinct linear factors, one short of the first progress item at 500.
  EXPECT_EQ(roots_of_unity_factors(499, 1997).size(), 499u);
}

}  // namespace
}  // namespace e2e

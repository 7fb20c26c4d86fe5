// The polynomial text syntax and its messages, over GF(5) unless a row says
// otherwise. Each row selects the field on the first input line.
#include "kelbo_rows.hpp"

namespace e2e {
namespace {

// Expected once for each polynomial line that comes while no field is set, so a row repeats it as
// often as it has such lines. The text of the polynomial plays no part: "ax" gets this message and
// not the one about its coefficient. A refused "gf 4" sets no field, so the line after it gets
// this message too.
const std::string kNoField = "Please specify a finite field before factoring a polynomial!\n";

// The text t is what stands between the sign, with the blanks after it, and the x or the end of
// the term. Blanks inside and behind it are kept: "a b x" reports "a b " and "x + a  " reports "a
// ". It is empty when a sign is followed directly by another sign or by the end of the line, as in
// "--x" and "x+".
std::string bad_coefficient(const std::string& t) { return "Cannot parse coefficient '" + t + "'!\n"; }
// The x is supplied here, so t starts at the caret. Blanks before the caret are not part of it,
// while those after it are, up to the next sign: "x^ a b + 1" reports "x^ a b ".
std::string bad_exponent(const std::string& t) { return "Cannot parse exponent 'x" + t + "'!\n"; }
// The maximum is not a fixed limit but comes from the other exponents on the same line: beside x^7
// and x^3 it is 7, and with no other exponent it is 1. An exponent on a constant counts as well,
// so 2^9 raises it to 9.
std::string degree_too_large(const std::string& e, const std::string& max) {
  return "Degree " + e + " too large, expected " + max + " maximum!\n";
}

// Builds a row that selects GF(5) and then gives one line of text. With err left out the row
// demands an empty standard error, and a row for a message passes an empty out, so a result
// printed beside the message would fail it. The status stays at its default 0, for refused texts
// too.
Row over_gf5(std::string name, std::string text, std::string out, std::string err = "") {
  return {.name = std::move(name), .input = "gf 5\n" + text + "\n", .out = std::move(out), .err = std::move(err)};
}

// 1234567890123456789012345678901234567890 mod 2147483647 = 829463754, while
// reducing it modulo 2^32 first would give 1312754387.
const std::string k40Digits = "1234567890123456789012345678901234567890";

// Coefficients are expected modulo the field size, so -x is 4x over GF(5) and 5x is 0. A later
// term of the same degree replaces the earlier one: "x + 2x" is 2x, not 3x, and "x^2 - x^2" is
// 4x^2, not 0. Factors come in order of multiplicity first, which puts (x+1) before (x)^2. In
// x^5+1 = (x+1)^5 the middle binomials 5 and 10 vanish modulo 5. The forty digits with a 1
// appended give 1 over GF(5), as the last digit alone decides the remainder.
const std::vector<Row> kRows = {
    // 2x^5 + 3x^4 - x + 3 = 2 (x+1) (x^4+3x^3+2x^2+3x+4) over GF(5).
    over_gf5("blanks_around_signs_coefficients_and_carets", "3x^4 + 2 x ^ 5 + 3 - 1 x",
             "2 (x+1) (x^4+3x^3+2x^2+3x+4)\n"),
    over_gf5("square", "x^2+2x+1", "(x+1)^2\n"),
    over_gf5("leading_coefficient_first", "3x^2+3", "3 (x+2) (x+3)\n"),
    over_gf5("constant_7", "7", "2\n"),
    over_gf5("constant_0", "0", "0\n"),
    over_gf5("constant_5_is_0", "5", "0\n"),
    over_gf5("constant_minus_0", "-0", "0\n"),
    over_gf5("constant_with_plus", "+3", "3\n"),
    {.name = "x_minus_3_over_gf3_is_x", .input = "gf 3\nx-3\n", .out = "(x)\n"},
    over_gf5("later_term_replaces_the_earlier", "x + 2x", "2 (x)\n"),
    over_gf5("later_constant_replaces_the_earlier", "1 + x + 3", "(x+3)\n"),
    over_gf5("minus_x", "-x", "4 (x)\n"),
    over_gf5("capital_X", "X^2", "(x)^2\n"),
    over_gf5("x_to_the_0_is_1", "x^0", "1\n"),
    over_gf5("star_between_coefficient_and_x", "3*x", "3 (x)\n"),
    over_gf5("x_x_is_x", "x x", "(x)\n"),
    over_gf5("characters_after_the_exponent_are_ignored", "2x^2abc", "2 (x)^2\n"),
    over_gf5("characters_after_x_are_ignored", "xa", "(x)\n"),
    over_gf5("digits_after_x_without_caret_are_ignored", "x3", "(x)\n"),
    over_gf5("second_x_is_ignored", "3xx", "3 (x)\n"),
    over_gf5("second_caret_is_ignored", "x^2^3", "(x)^2\n"),
    over_gf5("blank_between_caret_and_digits", "x^ 3", "(x)^3\n"),
    over_gf5("blank_between_coefficient_and_x", "2 x", "2 (x)\n"),
    over_gf5("blanks_around_the_sign", " - 3 x", "2 (x)\n"),
    over_gf5("plus_x", "+x", "(x)\n"),
    over_gf5("plus_blank_x", "+ x", "(x)\n"),
    over_gf5("caret_on_a_constant_is_ignored", "2^5", "2\n"),
    over_gf5("zero_top_coefficient_lowers_the_degree", "x^3 + 0x^3 + x", "(x)\n"),
    over_gf5("multiplicity_orders_before_degree", "x^3+x^2", "(x+1) (x)^2\n"),
    over_gf5("fifth_power", "x^5+1", "(x+1)^5\n"),
    over_gf5("minus_term_replaces_and_does_not_cancel", "x^2 - x^2", "4 (x)^2\n"),
    over_gf5("zero_term_replaces_the_top_term", "x^5 + 0x^5", "0\n"),
    over_gf5("coefficient_5_is_0", "5x", "0\n"),
    over_gf5("replaced_top_term_leaves_the_constant", "x^3 + 5x^3 + 1", "1\n"),
    over_gf5("minus_blank_terms", "- x^2 - 1", "4 (x+2) (x+3)\n"),
    over_gf5("explicit_ones", "1x^1+1x^0", "(x+1)\n"),
    over_gf5("twenty_digit_exponent_with_leading_zeros", "x^00000000000000000003", "(x)^3\n"),
    over_gf5("coefficient_with_leading_zeros", "0003x", "3 (x)\n"),
    {.name = "forty_digit_coefficient_is_reduced_exactly",
     .input = "gf 2147483647\n" + k40Digits + "\n", .out = "829463754\n"},
    {.name = "forty_digit_coefficient_of_x_is_reduced_exactly",
     .input = "gf 2147483647\n" + k40Digits + "x\n", .out = "829463754 (x)\n"},
    over_gf5("forty_digit_coefficient_over_gf5", k40Digits + "1", "1\n"),

    // Messages.
    over_gf5("caret_without_exponent", "x^", "", bad_exponent("^")),
    over_gf5("minus_starts_a_new_term_after_the_caret", "x^-2", "", bad_exponent("^")),
    over_gf5("plus_starts_a_new_term_after_the_caret", "x^+2", "", bad_exponent("^")),
    over_gf5("letter_exponent", "x^a", "", bad_exponent("^a")),
    over_gf5("exponent_text_runs_to_the_term_end", "x^ a b + 1", "", bad_exponent("^ a b ")),
    over_gf5("blank_before_the_caret", "x ^a", "", bad_exponent("^a")),
    over_gf5("exponent_is_read_before_the_coefficient", "ax^b", "", bad_exponent("^b")),
    over_gf5("letter_coefficient", "ax^2", "", bad_coefficient("a")),
    over_gf5("coefficient_text_keeps_its_blanks", "a b x", "", bad_coefficient("a b ")),
    over_gf5("letter_constant_term", "x + a4", "", bad_coefficient("a4")),
    over_gf5("term_text_keeps_trailing_blanks", "x + a  ", "", bad_coefficient("a  ")),
    over_gf5("minus_letter", "-a", "", bad_coefficient("a")),
    over_gf5("trailing_plus_is_an_empty_term", "x+", "", bad_coefficient("")),
    over_gf5("trailing_minus_is_an_empty_term", "x -", "", bad_coefficient("")),
    over_gf5("two_signs_make_an_empty_term", "--x", "", bad_coefficient("")),
    over_gf5("plus_minus_makes_an_empty_term", "x+-1", "", bad_coefficient("")),
    over_gf5("only_the_first_error_is_reported", "ax + by", "", bad_coefficient("a")),
    over_gf5("error_after_good_terms", "x^2 + 1 + ?", "", bad_coefficient("?")),
    // Exponents beyond 32 bits take no part in the degree bound and are refused.
    over_gf5("twenty_digit_exponent", "x^12345678901234567890", "",
             degree_too_large("12345678901234567890", "1")),
    over_gf5("twenty_digit_exponent_beside_others", "x^12345678901234567890 + x^7 + x^3", "",
             degree_too_large("12345678901234567890", "7")),
    over_gf5("exponent_2_to_the_32", "x^4294967296", "", degree_too_large("4294967296", "1")),
    over_gf5("degree_bound_counts_carets_on_constants", "2^9 + x^99999999999", "",
             degree_too_large("99999999999", "9")),
    over_gf5("degree_bound_is_the_largest_exponent", "x^3 + x^10 + x^99999999999", "",
             degree_too_large("99999999999", "10")),
    {.name = "no_field_before_any_gf", .input = "x\n3\nx^2+1\n", .err = kNoField + kNoField + kNoField},
    {.name = "no_field_even_for_a_bad_text", .input = "ax\n", .err = kNoField},
    {.name = "no_field_after_a_failed_gf",
     .input = "gf 4\nx\n", .err = "Unsupported nonprimal finite field size 4!\n" + kNoField},
    over_gf5("blank_line_does_nothing", " \t ", ""),
};

// A new row needs a name not yet used in this table, since the name tells its test apart from the
// others in the suite.
KELBO_ROW_SUITE(PolynomialText, kRows);

}  // namespace
}  // namespace e2e

// Commands from arguments and from standard input, the "help" command and
// field selection with every one of its messages.
#include "kelbo_rows.hpp"

namespace e2e {
namespace {

// Answer to a polynomial that arrives with no field in force. It ends in its own newline, so a row
// can append it to a selection's message: nonprimal("9") + kNoField means the refused "gf 9"
// first, then the "-1" line that found no field. It has to stay above the row tables, which copy
// it while this file's constants are being initialised from top to bottom.
const std::string kNoField = "Please specify a finite field before factoring a polynomial!\n";

// The size is passed as text because some rows use numbers beyond 64 bits, such as
// 18446744073709551621. It is the number as printed, without leading zeros: "gf
// 00000000004294967296" expects "4294967296" here. The limit lies between 2147483647, which is
// accepted, and 2147483648, which gets this message.
std::string too_large(const std::string& n) { return "Finite field with " + n + " elements is too large!\n"; }
// Covers sizes within the limit that are not prime, so 0 and 1 as well as prime powers such as 4,
// 8, 9 and 25. Size comes before primality: 2147483646 gets this message, while 2147483648, just
// as composite, is reported as too large.
std::string nonprimal(const std::string& n) { return "Unsupported nonprimal finite field size " + n + "!\n"; }
// Unlike the two messages above, this one quotes the size text as typed, up to the next blank, and
// that text may be empty. One leading plus is accepted before digits, so "gf +7" selects a field,
// but "gf ++7" quotes "++7". "gf + 7" quotes only "+" and leaves the 7 to be handled as a
// polynomial.
std::string unparsable(const std::string& t) { return "Error parsing size of finite field '" + t + "'!\n"; }

// Where the arguments end and standard input begins: standard input is read
// only when no argument printed a result line.
const std::vector<Row> kSources = {
    {.name = "field_argument_alone_then_input_is_read",
     .args = {"GF5"}, .input = "x^2+1\n", .out = "(x+2) (x+3)\n"},
    {.name = "factored_argument_then_input_is_not_read",
     .args = {"GF5", "x"}, .input = "x^2+1\n", .out = "(x)\n"},
    {.name = "field_and_polynomial_in_one_argument",
     .args = {"GF5 x"}, .input = "x^2+1\n", .out = "(x)\n"},
    {.name = "failing_polynomial_argument_then_input_is_read",
     .args = {"GF5", "ax"}, .input = "x^2+1\n", .out = "(x+2) (x+3)\n", .err = "Cannot parse coefficient 'a'!\n"},
    {.name = "polynomial_argument_before_a_field_then_input_is_read",
     .args = {"x", "GF5"}, .input = "x^2+1\n", .out = "(x+2) (x+3)\n", .err = kNoField},
    {.name = "help_argument_alone_then_input_is_read",
     .args = {"help"}, .input = "gf 5\nx\n", .out = kHelp + "(x)\n"},
    {.name = "failed_field_argument_then_input_is_read",
     .args = {"GF9"}, .input = "gf 5\nx\n", .out = "(x)\n", .err = nonprimal("9")},
    {.name = "usage_example",
     .args = {"GF3", "x-3", "GF5", "x^2+2x+1"}, .input = "x\n", .out = "(x)\n(x+1)^2\n"},
    {.name = "field_of_the_arguments_stays_for_the_input", .args = {"GF7"}, .input = "-1\n", .out = "6\n"},
    {.name = "every_argument_is_one_command",
     .args = {"GF5", "x", "x+1", "3x^2+3"}, .out = "(x)\n(x+1)\n3 (x+2) (x+3)\n"},
    {.name = "failing_argument_does_not_stop_the_later_ones",
     .args = {"GF5", "ax", "x"}, .input = "x+1\n", .out = "(x)\n", .err = "Cannot parse coefficient 'a'!\n"},
    {.name = "newline_inside_an_argument_is_a_blank", .args = {"GF5\nx"}, .input = "x+1\n", .out = "(x)\n"},
    {.name = "blank_argument_does_nothing", .args = {"GF5", " \t ", "x"}, .out = "(x)\n"},
    {.name = "result_lines_from_input_do_not_stop_the_input",
     .input = "gf 5\nx\nx+1\ngf 7\n-1\n", .out = "(x)\n(x+1)\n6\n"},
};

// Most rows give an input whose answer differs from that of the arguments, so the output shows
// whether the input was read. With {"GF5", "x"} and "x^2+1" waiting, "(x)" alone proves it was
// not; reading it would add "(x+2) (x+3)". Help text and error messages do not count as result
// lines, which is why the rows with only "help" or a failed "GF9" go on to the input. In
// usage_example, x-3 over GF(3) prints as "(x)" because 3 is 0 there.
KELBO_ROW_SUITE(CommandSources, kSources);

// A line is taken apart in a fixed order: an optional help word, an optional field, then the
// polynomial. The help word matches in any case and needs no blank after it, so "helpx" over GF(5)
// prints the help and then "(x)". It counts only at the start and only once; after "gf 5", or
// after a first "help", the same letters are polynomial text and fail as a coefficient. An
// incomplete "hel" is never taken as help.
const std::vector<Row> kHelpRows = {
    {.name = "help", .input = "help\n", .out = kHelp},
    {.name = "capitals", .input = "HELP\n", .out = kHelp},
    {.name = "capital_first", .input = "Help\n", .out = kHelp},
    {.name = "mixed_case", .input = "hElP\n", .out = kHelp},
    {.name = "blanks_around", .input = " \thelp \t\n", .out = kHelp},
    {.name = "help_twice_on_two_lines", .input = "help\nhelp\n", .out = kHelp + kHelp},
    {.name = "helpx_prints_the_help_then_factors_x", .input = "gf 5\nhelpx\n", .out = kHelp + "(x)\n"},
    {.name = "help_then_field_then_polynomial_in_one_line", .input = "help gf 5 x\n", .out = kHelp + "(x)\n"},
    {.name = "helpgf5x_without_blanks", .input = "helpgf5 x\n", .out = kHelp + "(x)\n"},
    {.name = "second_help_is_a_polynomial",
     .input = "gf 5\nhelp help\n", .out = kHelp, .err = "Cannot parse coefficient 'help'!\n"},
    {.name = "help_after_a_field_is_a_polynomial",
     .input = "gf 5 help\n", .err = "Cannot parse coefficient 'help'!\n"},
    {.name = "hel_is_a_polynomial", .input = "gf 5\nhel\n", .err = "Cannot parse coefficient 'hel'!\n"},
    {.name = "helpx_before_any_field", .input = "helpx\n", .out = kHelp, .err = kNoField},
};

// Rows that expect a factor line or a coefficient error select GF(5) first, because without a
// field the polynomial part would stop at kNoField. The last row shows exactly that: "helpx" still
// prints the help on standard output, while the x left over is refused on standard error. Since
// the two streams are compared separately, that row says nothing about which of them was written
// first.
KELBO_ROW_SUITE(HelpCommand, kHelpRows);

// "-1" prints p-1, which names the field in force.
const std::vector<Row> kFields = {
    // Spellings of one selection; with -v the note shows the size text.
    {.name = "GF5", .args = {"-v"}, .input = "GF5\n-1\n", .out = "4\n", .err = "Using GF(5)\n"},
    {.name = "gf5", .args = {"-v"}, .input = "gf5\n-1\n", .out = "4\n", .err = "Using GF(5)\n"},
    {.name = "Gf_blank_5", .args = {"-v"}, .input = "Gf 5\n-1\n", .out = "4\n", .err = "Using GF(5)\n"},
    {.name = "gF_blanks_5", .args = {"-v"}, .input = "gF    5\n-1\n", .out = "4\n", .err = "Using GF(5)\n"},
    {.name = "gf_tab_5", .args = {"-v"}, .input = "gf\t5\n-1\n", .out = "4\n", .err = "Using GF(5)\n"},
    {.name = "gf_vertical_tab_5", .args = {"-v"}, .input = "gf\v5\n-1\n", .out = "4\n", .err = "Using GF(5)\n"},
    {.name = "gf_form_feed_5", .args = {"-v"}, .input = "gf\f5\n-1\n", .out = "4\n", .err = "Using GF(5)\n"},
    {.name = "blanks_before_gf", .input = "  \tgf 5 x\n", .out = "(x)\n"},
    {.name = "field_argument_with_v", .args = {"-v", "GF5"}, .input = "-1\n", .out = "4\n", .err = "Using GF(5)\n"},
    {.name = "field_and_polynomial_in_one_line", .input = "gf 5 x^2+1\n", .out = "(x+2) (x+3)\n"},
    {.name = "gf5_x", .input = "gf5 x\n", .out = "(x)\n"},
    // The size text ends only at a blank, so the x belongs to it.
    {.name = "size_text_swallows_what_follows_it",
     .args = {"-v"}, .input = "GF5x\n-1\n", .out = "4\n", .err = "Using GF(5x)\n"},

    // Accepted sizes.
    {.name = "gf_2", .input = "gf 2\nx^2+1\n-1\n", .out = "(x+1)^2\n1\n"},
    {.name = "gf_3", .input = "gf 3\n-1\n", .out = "2\n"},
    {.name = "gf_2147483647_largest",
     .args = {"-v"}, .input = "gf 2147483647\n-1\n", .out = "2147483646\n", .err = "Using GF(2147483647)\n"},
    {.name = "gf_2147483629", .input = "gf 2147483629\n-1\n", .out = "2147483628\n"},
    {.name = "gf_plus_7", .args = {"-v"}, .input = "gf +7\n-1\n", .out = "6\n", .err = "Using GF(+7)\n"},
    {.name = "gf_7abc_keeps_its_text_in_the_note",
     .args = {"-v"}, .input = "gf 7abc\n-1\n", .out = "6\n", .err = "Using GF(7abc)\n"},
    {.name = "twenty_digits_with_leading_zeros",
     .args = {"-v"}, .input = "gf 00000000000000000005\n-1\n", .out = "4\n", .err = "Using GF(00000000000000000005)\n"},
    {.name = "later_selection_replaces_the_earlier", .input = "gf 7\ngf 5\n-1\n", .out = "4\n"},

    // Too large.
    {.name = "gf_2147483648", .input = "gf 2147483648\n-1\n", .err = too_large("2147483648") + kNoField},
    {.name = "gf_4294967295", .input = "gf 4294967295\n-1\n", .err = too_large("4294967295") + kNoField},
    {.name = "gf_4294967296_first_beyond_32_bits",
     .input = "gf 4294967296\n-1\n", .err = too_large("4294967296") + kNoField},
    // 2^32 + 5 and 2^64 + 5: reading modulo 2^32 or 2^64 would select GF(5).
    {.name = "gf_4294967301_does_not_wrap", .input = "gf 4294967301\n-1\n", .err = too_large("4294967301") + kNoField},
    {.name = "gf_18446744073709551621_does_not_wrap",
     .input = "gf 18446744073709551621\n-1\n", .err = too_large("18446744073709551621") + kNoField},
    {.name = "twenty_digit_size",
     .input = "gf 12345678901234567890\n-1\n", .err = too_large("12345678901234567890") + kNoField},
    {.name = "too_large_size_shown_without_leading_zeros",
     .input = "gf 00000000004294967296\n-1\n", .err = too_large("4294967296") + kNoField},

    // Not prime.
    {.name = "gf_9", .input = "gf 9\n-1\n", .err = nonprimal("9") + kNoField},
    {.name = "gf_1", .input = "gf 1\n-1\n", .err = nonprimal("1") + kNoField},
    {.name = "gf_0", .input = "gf 0\n-1\n", .err = nonprimal("0") + kNoField},
    {.name = "gf_4", .input = "gf 4\n", .err = nonprimal("4")},
    {.name = "gf_8", .input = "gf 8\n", .err = nonprimal("8")},
    {.name = "gf_25", .input = "gf 25\n", .err = nonprimal("25")},
    {.name = "gf_2147483646", .input = "gf 2147483646\n", .err = nonprimal("2147483646")},
    // 46337^2: the only divisor below its root is 46337 itself.
    {.name = "gf_square_of_largest_prime_below_root", .input = "gf 2147117569\n", .err = nonprimal("2147117569")},

    // Not a number.
    {.name = "gf_alone", .input = "gf\n-1\n", .err = unparsable("") + kNoField},
    {.name = "gf_and_blanks", .input = "gf   \t\n", .err = unparsable("")},
    {.name = "gf_argument_alone", .args = {"GF"}, .input = "", .err = unparsable("")},
    {.name = "gf_plus_blank_7", .input = "gf + 7\n", .err = unparsable("+") + kNoField},
    {.name = "gf_plus_blank_7_keeps_the_field_and_factors_7",
     .input = "gf 5\ngf + 7\n", .out = "2\n", .err = unparsable("+")},
    {.name = "gf_plus_plus_7", .input = "gf ++7\n", .err = unparsable("++7")},
    {.name = "gf_minus_5", .input = "gf -5\n", .err = unparsable("-5")},
    {.name = "gf_x", .input = "gf x\n", .err = unparsable("x")},

    // A failed selection keeps the field in force.
    {.name = "nonprimal_keeps_the_field", .input = "gf 5\ngf 9\n-1\n", .out = "4\n", .err = nonprimal("9")},
    {.name = "too_large_keeps_the_field",
     .input = "gf 5\ngf 2147483648\n-1\n", .out = "4\n", .err = too_large("2147483648")},
    {.name = "twenty_digits_keep_the_field",
     .input = "gf 5\ngf 99999999999999999999\n-1\n", .out = "4\n", .err = too_large("99999999999999999999")},
    {.name = "unparsable_keeps_the_field", .input = "gf 5\ngf\n-1\n", .out = "4\n", .err = unparsable("")},
    {.name = "failed_selection_then_polynomial_in_the_same_line",
     .input = "gf 5\ngf 9 -1\n", .out = "4\n", .err = nonprimal("9")},
    {.name = "failed_first_selection_then_polynomial_in_the_same_line",
     .input = "gf 9 x\n", .err = nonprimal("9") + kNoField},
    {.name = "failed_selection_prints_no_note", .args = {"-v"}, .input = "gf 9\n", .err = nonprimal("9")},

    // Each part of a command is recognised once.
    {.name = "second_gf_is_a_polynomial",
     .input = "gf 5 gf 7\n-1\n", .out = "4\n", .err = "Cannot parse coefficient 'gf 7'!\n"},
    {.name = "no_field_yet", .input = "x\n", .err = kNoField},
};

// Where "-1" follows a selection, its answer shows the outcome: 4 for GF(5), 6 for GF(7), or
// kNoField if nothing was ever selected. That is how "gf 5 gf 7" is known to stay in GF(5): the
// second part fails as a coefficient and the next line still prints 4. A failed selection does not
// end its line either, so "gf 9 -1" after "gf 5" reports 9 and then prints 4. With "gf + 7" the
// remaining 7 is reduced to 2 over GF(5).
KELBO_ROW_SUITE(FieldSelection, kFields);

}  // namespace
}  // namespace e2e

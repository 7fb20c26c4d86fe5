// The leading options: exact words, the usage text, unknown options on
// standard output, and where option parsing stops.
#include "kelbo_rows.hpp"

namespace e2e {
namespace {

// With verbosity 1: the field note and the stage lines of x^2+1 over GF(3),
// an irreducible quadratic (no progress counters).
const std::string kQuadraticOverGf3Verbose =
    "Using GF(3)\n"
    "SF(2) entering.\n"
    "DD(2) entering.\n"
    "DD [1/5] computing h...\n"
    "DD [2/5] computing H...\n"
    "DD [3/5] computing I...\n"
    "DD [4/5] computing F...\n"
    "DD [5/5] computing results...\n"
    "ED(1 of deg 2) entering.\n";

// The same with verbosity 2: t = 1, so "[1/1] [2/1] " and "[1/1] ".
const std::string kQuadraticOverGf3MoreVerbose =
    "Using GF(3)\n"
    "SF(2) entering.\n"
    "DD(2) entering.\n"
    "DD [1/5] computing h...\n"
    "[1/1] [2/1] \n"
    "DD [2/5] computing H...\n"
    "[1/1] \n"
    "DD [3/5] computing I...\n"
    "DD [4/5] computing F...\n"
    "DD [5/5] computing results...\n"
    "ED(1 of deg 2) entering.\n";

const std::vector<Row> kRows = {
    {.name = "help_prints_the_usage_text_exactly", .args = {"--help"}, .out = kUsage},
    {.name = "help_ends_before_any_command_and_reads_no_input",
     .args = {"--help", "GF5", "x"}, .input = "gf 5\nx\n", .out = kUsage},
    {.name = "help_after_other_options", .args = {"-v", "--fft", "--help", "GF5", "x"}, .out = kUsage},
    {.name = "help_after_an_unknown_option",
     .args = {"-q", "--help", "GF5", "x"}, .out = unknown_option("-q") + kUsage},
    {.name = "help_after_several_unknown_options",
     .args = {"-V", "--FFT", "--help"}, .out = unknown_option("-V") + unknown_option("--FFT") + kUsage},
    {.name = "help_as_a_command_is_a_polynomial_that_fails",
     .args = {"GF5", "--help"}, .input = "x\n", .out = "(x)\n", .err = "Cannot parse coefficient ''!\n"},
    {.name = "help_with_a_value_is_unknown",
     .args = {"--help=1", "GF5", "x"}, .out = unknown_option("--help=1") + "(x)\n"},
    {.name = "help_prefix_is_unknown", .args = {"--he", "GF5", "x"}, .out = unknown_option("--he") + "(x)\n"},

    // Unknown options: named on standard output, processing goes on.
    {.name = "capital_V_is_unknown", .args = {"-V", "GF5", "x"}, .out = unknown_option("-V") + "(x)\n"},
    {.name = "unknown_option_alone_then_input_is_read",
     .args = {"-V"}, .input = "gf 5\nx\n", .out = unknown_option("-V") + "(x)\n"},
    // GF(65537) is too large for "--fft": a plain result shows --FFT did not turn it on.
    {.name = "capital_FFT_is_unknown_and_leaves_fft_off",
     .args = {"--FFT", "GF65537", "x"}, .out = unknown_option("--FFT") + "(x)\n"},
    {.name = "fft_with_a_value_is_unknown_and_leaves_fft_off",
     .args = {"--fft=1", "GF65537", "x"}, .out = unknown_option("--fft=1") + "(x)\n"},
    // No field note on standard error: -vvv did not set any verbosity.
    {.name = "triple_v_is_unknown_and_leaves_verbosity_off",
     .args = {"-vvv", "GF5", "x"}, .out = unknown_option("-vvv") + "(x)\n"},
    {.name = "bundled_options_are_unknown",
     .args = {"-v-v", "GF5", "x"}, .out = unknown_option("-v-v") + "(x)\n"},
    {.name = "lone_dash_is_unknown", .args = {"-", "GF5", "x"}, .out = unknown_option("-") + "(x)\n"},
    {.name = "polynomial_as_first_argument_is_unknown_option",
     .args = {"-x+1", "GF5", "x"}, .out = unknown_option("-x+1") + "(x)\n"},
    {.name = "unknown_options_keep_their_order",
     .args = {"-a", "-v", "-b", "GF5", "x"},
     .out = unknown_option("-a") + unknown_option("-b") + "(x)\n",
     .err = "Using GF(5)\nSF(1) entering.\nDD(1) entering.\nED(1 of deg 1) entering.\n"},

    // Verbosity: the last of -v and -vv counts.
    {.name = "vv_then_v_leaves_verbosity_1",
     .args = {"-vv", "-v", "GF3", "x^2+1"}, .out = "(x^2+1)\n", .err = kQuadraticOverGf3Verbose},
    {.name = "v_then_vv_leaves_verbosity_2",
     .args = {"-v", "-vv", "GF3", "x^2+1"}, .out = "(x^2+1)\n", .err = kQuadraticOverGf3MoreVerbose},
    {.name = "v_alone", .args = {"-v", "GF3", "x^2+1"}, .out = "(x^2+1)\n", .err = kQuadraticOverGf3Verbose},
    {.name = "fft_and_v_together",
     .args = {"--fft", "-v", "GF3", "x^2+1"}, .out = "(x^2+1)\n", .err = kQuadraticOverGf3Verbose},

    // Where the options end.
    // -v is then a polynomial, given before any field; no field note follows.
    {.name = "empty_argument_ends_the_options",
     .args = {"", "-v", "GF5", "x"}, .out = "(x)\n",
     .err = "Please specify a finite field before factoring a polynomial!\n"},
    {.name = "field_argument_ends_the_options",
     .args = {"GF5", "-v", "x"}, .out = "(x)\n", .err = "Cannot parse coefficient 'v'!\n"},
    // -x+1 = 4x+1 = 4 (x+4) over GF(5).
    {.name = "dash_polynomial_after_a_field_is_a_polynomial", .args = {"GF5", "-x+1"}, .out = "4 (x+4)\n"},
    {.name = "no_arguments_reads_standard_input", .input = "gf 5\nx\nx+1\n", .out = "(x)\n(x+1)\n"},
    {.name = "no_arguments_and_no_input", .args = {}, .input = ""},
};

KELBO_ROW_SUITE(Options, kRows);

}  // namespace
}  // namespace e2e

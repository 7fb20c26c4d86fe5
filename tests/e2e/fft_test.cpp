// "--fft": the transform limits refuse a polynomial before it is parsed; every
// other polynomial is factored as without "--fft".
#include "kelbo_rows.hpp"

namespace e2e {
namespace {

const std::string kFieldTooLarge =
    "Primal FFT works only when (field characteristic)^2 * maxdeg <= 2013265921!\n";
const std::string kSizeTooLarge = "Primal FFT works only with polynomials of degree <= 134217728!\n";

// The "-vv" note: N is the smallest power of two not below 2D+1.
std::string initialised(unsigned n) {
  return "FFT multiplication for deg " + std::to_string(n) + " over GF(2013265921) initialised.\n";
}

// x^1000 - x^10 over GF(991) is x^10 times the 990 linear factors x + c of x^990 - 1.
const std::string kDegree1000OverGf991 = linear_factors(from_1_to(990)) + " (x)^10\n";
// x^1000 - x^4 over GF(997) is x^4 times the 996 linear factors of x^996 - 1.
const std::string kDegree1000OverGf997 = linear_factors(from_1_to(996)) + " (x)^4\n";

// Its stages with "-vv": square-free {1: x^990 - 1, 10: x}, then 990 linear
// factors with one equal-degree item at 500, then x.
const std::string kDegree1000OverGf991Stages = "SF(1000) entering.\n" + distinct_degree_lines(990, true) +
                                               "ED(990 of deg 1) entering.\n[500/990] \n" +
                                               "DD(1) entering.\nED(1 of deg 1) entering.\n";

const std::vector<Row> kRows = {
    // D = 1000, N = 2048: 991^2 * 2048 fits below 2013265921, 997^2 * 2048 does not.
    {.name = "gf997_degree_1000_refused_then_next_line_answered",
     .args = {"--fft"}, .input = "gf 997\nx^1000-x^4\nx+1\n", .out = "(x+1)\n", .err = kFieldTooLarge},
    {.name = "refused_argument_polynomial_then_input_is_read",
     .args = {"--fft", "GF997", "x^1000-x^4"}, .input = "x+1\n", .out = "(x+1)\n", .err = kFieldTooLarge},
    {.name = "refused_even_when_the_text_would_not_parse",
     .args = {"--fft"}, .input = "gf 997\nax^1000\n", .err = kFieldTooLarge},
    {.name = "gf997_degree_1000_without_fft_factors",
     .input = "gf 997\nx^1000-x^4\n", .out = kDegree1000OverGf997},
    {.name = "gf991_degree_1000_factors", .args = {"--fft"}, .input = "gf 991\nx^1000-x^10\n", .out = kDegree1000OverGf991},
    {.name = "gf991_degree_1000_without_fft_factors", .input = "gf 991\nx^1000-x^10\n", .out = kDegree1000OverGf991},
    {.name = "gf991_degree_1000_stages_and_one_note",
     .args = {"-vv", "--fft"}, .input = "gf 991\nx^1000-x^10\n", .out = kDegree1000OverGf991,
     .err = "Using GF(991)\n" + initialised(2048) + kDegree1000OverGf991Stages},
    {.name = "gf991_degree_1000_same_stages_without_fft",
     .args = {"-vv"}, .input = "gf 991\nx^1000-x^10\n", .out = kDegree1000OverGf991,
     .err = "Using GF(991)\n" + kDegree1000OverGf991Stages},

    // Constants (no x, no '^': D = 0) pass for every field.
    {.name = "constants_over_the_largest_field",
     .args = {"--fft"}, .input = "gf 2147483647\n5\n-1\n0\n", .out = "5\n2147483646\n0\n"},
    {.name = "constant_over_gf65537", .args = {"--fft"}, .input = "gf 65537\n123456789\n", .out = "50618\n"},
    // x^0 is the constant 1, but its x gives the degree bound 1.
    {.name = "x_to_the_0_over_a_large_field_is_refused",
     .args = {"--fft"}, .input = "gf 2147483647\nx^0\n", .err = kFieldTooLarge},
    {.name = "x_to_the_0_without_fft", .input = "gf 2147483647\nx^0\n", .out = "1\n"},

    // D = 1, N = 4: 22433 is the largest prime with p^2 * 4 <= 2013265921.
    {.name = "gf22433_linear_accepted", .args = {"--fft"}, .input = "gf 22433\nx\n", .out = "(x)\n"},
    {.name = "gf22441_linear_refused", .args = {"--fft"}, .input = "gf 22441\nx\n", .err = kFieldTooLarge},
    {.name = "gf65537_linear_refused", .args = {"--fft"}, .input = "gf 65537\nx\n", .err = kFieldTooLarge},
    {.name = "refusal_is_per_polynomial",
     .args = {"--fft"}, .input = "gf 65537\nx\ngf 5\nx\n", .out = "(x)\n", .err = kFieldTooLarge},
    // D = 2^26 needs N = 2^28 points.
    {.name = "transform_of_2_to_the_28_points_refused",
     .args = {"--fft"}, .input = "gf 2\nx^67108864\nx+1\n", .out = "(x+1)\n", .err = kSizeTooLarge},
    {.name = "largest_degree_bound_refused_by_transform_size",
     .args = {"--fft"}, .input = "gf 2\nx^4294967295\n", .err = kSizeTooLarge},
    {.name = "caret_on_a_constant_refused_by_transform_size",
     .args = {"--fft"}, .input = "gf 2\n2^4000000000\n", .err = kSizeTooLarge},

    // The "-vv" note, once per polynomial, before its stages.
    {.name = "note_once_per_polynomial",
     .args = {"-vv", "--fft"}, .input = "gf 991\nx+0x^1000\nx+0x^1000\n", .out = "(x)\n(x)\n",
     .err = "Using GF(991)\n" + initialised(2048) + kLinearStages + initialised(2048) + kLinearStages},
    {.name = "v_alone_prints_no_note",
     .args = {"-v", "--fft"}, .input = "gf 991\nx+0x^1000\n", .out = "(x)\n", .err = "Using GF(991)\n" + kLinearStages},
    {.name = "no_note_when_refused",
     .args = {"-vv", "--fft"}, .input = "gf 997\nx^1000\n", .err = "Using GF(997)\n" + kFieldTooLarge},
    // The note shows the degree bound of the text: 1 for an x, the largest
    // number after a '^', 0 without both.
    {.name = "note_for_degree_bound_1",
     .args = {"-vv", "--fft"}, .input = "gf 5\nx\n", .out = "(x)\n", .err = "Using GF(5)\n" + initialised(4) + kLinearStages},
    {.name = "no_note_for_degree_bound_0",
     .args = {"-vv", "--fft"}, .input = "gf 5\n3\n", .out = "3\n", .err = "Using GF(5)\n"},
    {.name = "note_for_a_caret_on_a_constant",
     .args = {"-vv", "--fft"}, .input = "gf 5\n2^5\n", .out = "2\n", .err = "Using GF(5)\n" + initialised(16)},
    {.name = "note_for_the_largest_exponent",
     .args = {"-vv", "--fft"}, .input = "gf 5\n0x^3 + 0x^10 + x\n", .out = "(x)\n",
     .err = "Using GF(5)\n" + initialised(32) + kLinearStages},
};

KELBO_ROW_SUITE(Fft, kRows);

}  // namespace
}  // namespace e2e

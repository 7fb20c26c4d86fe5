// Standard input: one command per line, whatever the bytes of the line.
#include "kelbo_rows.hpp"

namespace e2e {
namespace {

using namespace std::string_literals;

// An input with a NUL in it needs the s suffix: a plain literal would become a string through its
// pointer, end at the first NUL and drop the bytes the row is about. Fields a row leaves out stay
// empty, so such a row also demands that nothing is printed on that stream. In lines_in_order, -1
// must give 6, its value modulo 7; a 4 would mean that GF(5) was still in force.
const std::vector<Row> kRows = {
    {.name = "last_line_without_newline", .args = {"GF5"}, .input = "x^2+1", .out = "(x+2) (x+3)\n"},
    {.name = "last_line_with_newline_is_factored_once", .args = {"GF5"}, .input = "x^2+1\n", .out = "(x+2) (x+3)\n"},
    {.name = "crlf_equals_lf", .input = "gf 5\r\nx^2+1\r\n", .out = "(x+2) (x+3)\n"},
    {.name = "carriage_return_ends_the_size_text",
     .args = {"-v"}, .input = "gf 5\r\n-1\r\n", .out = "4\n", .err = "Using GF(5)\n"},
    {.name = "carriage_return_after_an_exponent", .input = "gf 5\r\nx^2\r\n", .out = "(x)^2\n"},
    {.name = "carriage_return_alone_on_a_line", .input = "gf 5\n\r\nx\n", .out = "(x)\n"},
    {.name = "nul_cuts_the_rest_of_its_line_only", .input = "gf 5\nx\0+1\nx+1\n"s, .out = "(x)\n(x+1)\n"},
    {.name = "nul_after_the_field", .input = "gf 5\0 junk\nx\n"s, .out = "(x)\n"},
    {.name = "nul_at_the_start_of_a_line", .input = "gf 5\n\0x^2+1\nx\n"s, .out = "(x)\n"},
    {.name = "nul_hides_a_bad_tail", .input = "gf 5\nx^2+1\0ax^\n"s, .out = "(x+2) (x+3)\n"},
    {.name = "nul_on_the_last_line_without_newline", .input = "gf 5\nx\0garbage"s, .out = "(x)\n"},
    {.name = "blank_lines_do_nothing", .input = "\n\n\ngf 5\n\n\nx\n\n\n", .out = "(x)\n"},
    {.name = "lines_of_blanks_do_nothing", .input = "  \n\t\ngf 5\n \t \v\f\nx\n   ", .out = "(x)\n"},
    {.name = "empty_input"},
    {.name = "single_newline", .input = "\n"},
    {.name = "lines_in_order", .input = "gf 5\nx\ngf 7\n-1\nhelp\nx+1\n", .out = "(x)\n6\n" + kHelp + "(x+1)\n"},
};

// Row names end up in test names, so they must differ within the table.
KELBO_ROW_SUITE(InputLoop, kRows);

}  // namespace
}  // namespace e2e

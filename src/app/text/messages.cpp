/*
 * Builds refusals and other texts from literal formats and the caller's values. A refusal that
 * carries values goes through formatted(), which pairs the status with text made by
 * append_vformat; a constant one fills its Refusal directly, and texts without a status are plain
 * strings. Nothing here prints or keeps state, so the calls need no order. Refusal messages end in
 * a newline, the descriptions of refused_text do not.
 */
#include "text/messages.hpp"

#include <cstdarg>
#include <cstdio>

#include "text/message.hpp"

namespace kelbo {
namespace {

// Lets the compiler check the values against the format (parameter 2, values from 3 on). GCC takes
// an attribute in this position on a declaration but not on a definition, hence the two.
Refusal formatted(Refused why, const char* format, ...) __attribute__((format(printf, 2, 3)));

Refusal formatted(Refused why, const char* format, ...) {
  Refusal r;
  r.why = why;
  va_list args;
  va_start(args, format);
  append_vformat(r.message, format, args);
  va_end(args);
  return r;
}

}  // namespace

Refusal field_unreadable_refusal(const char* size_text) {
  return formatted(Refused::field_unreadable, "Error parsing size of finite field '%s'!\n", size_text);
}
// The precision of %.*s must be an int and bounds what is read, so digits may point into longer
// text: "5000000000 x" with n = 10 prints the ten digits alone.
Refusal field_too_large_refusal(const char* digits, std::size_t n) {
  return formatted(Refused::field_too_large, "Finite field with %.*s elements is too large!\n", static_cast<int>(n),
                   digits);
}
Refusal field_too_large_refusal(uint32_t n) {
  return formatted(Refused::field_too_large, "Finite field with %u elements is too large!\n", n);
}
// Sizes 0 and 1 end here too, since is_prime_u32 rejects what is below 2.
Refusal field_not_prime_refusal(uint32_t n) {
  return formatted(Refused::field_not_prime, "Unsupported nonprimal finite field size %u!\n", n);
}
Refusal no_field_refusal() {
  return {Refused::no_field, "Please specify a finite field before factoring a polynomial!\n"};
}

// The argument starts at the caret itself, and the format supplies the x before it: the term
// "3x^y" passes "^y" and reads 'x^y'.
Refusal exponent_unreadable_refusal(const char* after_caret) {
  return formatted(Refused::syntax, "Cannot parse exponent 'x%s'!\n", after_caret);
}
// parse_term calls this while the term is still cut at its x, so "abx^2" shows 'ab'. A sign with
// nothing after it, as in "2+", shows ''.
Refusal coefficient_unreadable_refusal(const char* term) {
  return formatted(Refused::syntax, "Cannot parse coefficient '%s'!\n", term);
}
Refusal degree_above_bound_refusal(const char* digits, std::size_t n, uint32_t bound) {
  return formatted(Refused::syntax, "Degree %.*s too large, expected %u maximum!\n", static_cast<int>(n), digits, bound);
}
// Ten digits and the NUL fit the buffer for any 32-bit degree. Forwarding keeps the wording in one
// format.
Refusal degree_above_bound_refusal(uint32_t degree, uint32_t bound) {
  char digits[12];
  const int n = std::snprintf(digits, sizeof digits, "%u", degree);
  return degree_above_bound_refusal(digits, static_cast<std::size_t>(n), bound);
}

// The cast matches %llu on platforms where uint64_t is unsigned long.
Refusal memory_refusal(uint64_t D) {
  return formatted(Refused::degree_too_large, "Degree %llu needs more memory than this machine has!\n",
                   static_cast<unsigned long long>(D));
}

Refusal fft_size_refusal(uint32_t N) {
  return formatted(Refused::degree_too_large, "Primal FFT works only when degree is power of two, not with %u!\n", N);
}
// Printed through %d, so max_size shows as itself up to 2147483647.
Refusal fft_length_refusal(uint32_t max_size) {
  return formatted(Refused::degree_too_large, "Primal FFT works only with polynomials of degree <= %d!\n",
                   static_cast<int>(max_size));
}
Refusal fft_field_refusal(uint32_t prime) {
  return formatted(Refused::degree_too_large, "Primal FFT works only when (field characteristic)^2 * maxdeg <= %d!\n",
                   static_cast<int>(prime));
}

Refusal thread_count_refusal(unsigned threads, unsigned most) {
  return formatted(Refused::invalid_argument, "Thread count %u is out of range (1 to %u)!\n", threads, most);
}
Refusal moved_from_refusal() { return {Refused::invalid_argument, "This Factorizer has been moved from!\n"}; }
Refusal invalid_argument_refusal(const char* what) {
  return formatted(Refused::invalid_argument, "Invalid argument: %s!\n", what);
}
// These 15 characters just fit the in-object buffer of libstdc++'s std::string, so there the
// message needs no heap; a longer one would.
Refusal out_of_memory_refusal() { return {Refused::out_of_memory, "Out of memory!\n"}; }
Refusal internal_refusal() { return {Refused::internal, "Internal error!\n"}; }
Refusal cancelled_refusal() { return {Refused::cancelled, "Cancelled!\n"}; }
Refusal empty_factor_refusal() { return {Refused::invalid_argument, "A factor has no coefficients!\n"}; }
Refusal no_irreducible_of_degree_zero_refusal() {
  return {Refused::invalid_argument, "An irreducible polynomial has degree 1 or more!\n"};
}

// A const at namespace scope has internal linkage by default; the extern declaration in
// messages.hpp is what lets other sources link to it.
const char* const usage_text =
    "Usage: kelbo [OPTIONS] [GFp] [POLYNOMIALS]\n"
    "Print the ireducibile factors of each polynom over finite field GF(p).\n"
    "If no input is specified on the command line, it is read from standart input.\n"
    "\n"
    "Options: -v      be verbose\n"
    "         -vv     be more verbose in DD and ED phase\n"
    "         --fft   use multiplication based on FFT. Quicker but needs smaller GF.\n"
    "         --help  prints this help\n"
    "\n"
    "Example: kelbo GF3 x-3 GF5 x^2+2x+1\n";

const char* const help_text =
    "Commands:\n"
    "  gf [number]: use finite field with [number] elements\n"
    "  [polynomial]: factor the given polynomial\n"
    "The polynomials can be written like this: 3x^4 + 2 x ^ 5 + 3 - 1 x\n";

std::string unknown_option_text(const char* option) {
  std::string s;
  append_format(s, "Unknown option %s.\nTry 'kelbo --help' for more information.\n", option);
  return s;
}

// The format takes most before shown, unlike the parameters. thread_count has already shortened
// shown and replaced its control characters, which keeps the warning on one line.
std::string thread_variable_warning(const char* shown, unsigned most, unsigned used) {
  std::string s;
  append_format(s, "kelbo: KELBO_THREADS must be a number from 1 to %u, not '%s'; using %u\n", most, shown, used);
  return s;
}

std::string write_error_text(const char* reason) {
  std::string s;
  append_format(s, "kelbo: write error: %s\n", reason);
  return s;
}

// Refused has int as its fixed underlying type, so casting any int is well defined. The results
// are literals that the caller must not free.
const char* refused_text(int status) {
  switch (static_cast<Refused>(status)) {
    case Refused::none: return "success";
    case Refused::field_unreadable: return "the field size is not a number";
    case Refused::field_too_large: return "the field is too large";
    case Refused::field_not_prime: return "the field size is not a prime";
    case Refused::no_field: return "no field has been set";
    case Refused::syntax: return "the polynomial text does not parse";
    case Refused::degree_too_large: return "the degree's working memory would not fit";
    case Refused::out_of_memory: return "out of memory";
    case Refused::invalid_argument: return "invalid argument";
    case Refused::buffer_too_small: return "the buffer is too small";
    case Refused::internal: return "internal error";
    case Refused::cancelled: return "the call was cancelled";
    case Refused::no_result: return "the result holds no factorization";
  }
  // Reached by numbers that name no status, such as 13 or -1. With no default in the switch,
  // compilers can warn about an enumerator left without a case.
  return "unknown status";
}

}  // namespace kelbo

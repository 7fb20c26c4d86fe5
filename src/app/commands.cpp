#include "app/commands.hpp"

#include <cstdint>
#include <cstdio>

#include "app/numbers.hpp"
#include "app/polynomial_text.hpp"

namespace kelbo {
namespace {

void print_help() {
  std::fputs(
      "Commands:\n"
      "  gf [number]: use finite field with [number] elements\n"
      "  [polynomial]: factor the given polynomial\n"
      "The polynomials can be written like this: 3x^4 + 2 x ^ 5 + 3 - 1 x\n",
      stdout);
}

bool is_prime_by_trial(uint32_t n) {
  if (n < 2) return false;
  if (n == 2) return true;
  if (n % 2 == 0) return false;
  for (uint32_t d = 3; static_cast<uint64_t>(d) * d <= n; d += 2) {
    if (n % d == 0) return false;
  }
  return true;
}

// Streams of commands reselect the same few fields over and over; the
// session keeps the last few answers so a large prime is not divided through
// for each line.
bool is_prime(PrimeAnswers& recent, uint32_t n) {
  for (const PrimeAnswers::Answer& a : recent.answers) {
    if (a.n == n) return a.prime;
  }
  const bool prime = is_prime_by_trial(n);
  recent.answers[recent.next] = {n, prime};
  recent.next = (recent.next + 1) % PrimeAnswers::kept;
  return prime;
}

}  // namespace

bool select_field(Session& s, const char* size_text) {
  uint32_t n = 0;
  NumberRead info;
  if (!parse_unsigned(size_text, n, &info)) {
    std::fprintf(stderr, "Error parsing size of finite field '%s'!\n", size_text);
    return false;
  }
  if (info.overflow) {
    // Too many digits for 32 bits: the number as it would print, no leading zeros.
    const char* d = info.digits;
    while (*d == '0') ++d;
    std::fprintf(stderr, "Finite field with %.*s elements is too large!\n", static_cast<int>(info.end - d), d);
    return false;
  }
  if (n >= 2147483648u) {
    std::fprintf(stderr, "Finite field with %u elements is too large!\n", n);
    return false;
  }
  if (!is_prime(s.recent_primes, n)) {
    std::fprintf(stderr, "Unsupported nonprimal finite field size %u!\n", n);
    return false;
  }
  s.field_prime = n;
  return true;
}

bool use_field(Session& s, const char* size_text) {
  if (!select_field(s, size_text)) return false;
  progress_note(s.progress(), "Using GF(%s)\n", size_text);
  s.field_selected = true;
  return true;
}

void run_command(Session& session, char* text) {
  char* s = text;
  while (is_blank(*s)) ++s;
  if (lower(s[0]) == 'h' && lower(s[1]) == 'e' && lower(s[2]) == 'l' && lower(s[3]) == 'p') {
    s += 4;
    while (is_blank(*s)) ++s;
    print_help();
  }
  while (is_blank(*s)) ++s;
  if (lower(s[0]) == 'g' && lower(s[1]) == 'f') {
    s += 2;
    while (is_blank(*s)) ++s;
    char* size_text = s;
    while (*s && !is_blank(*s)) ++s;
    if (*s) *s++ = '\0';
    use_field(session, size_text);
  }
  while (is_blank(*s)) ++s;
  if (!*s) return;
  const uint32_t max_degree = estimate_max_degree(s);
  factor_and_print(session, s, max_degree);
}

}  // namespace kelbo

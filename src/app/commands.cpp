#include "app/commands.hpp"

#include <cstdint>
#include <cstdio>

#include "text/field_size.hpp"
#include "text/numbers.hpp"
#include "text/polynomial_text.hpp"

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

}  // namespace

bool select_field(Session& s, const char* size_text) {
  const FieldSize size = read_field_size(size_text, &s.recent_primes);
  if (size.status != FieldSizeStatus::ok) {
    std::fputs(size.message.c_str(), stderr);
    return false;
  }
  s.field_prime = size.p;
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

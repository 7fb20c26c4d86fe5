#include "app/commands.hpp"

#include <cstdint>
#include <memory>
#include <string>

#include "app/stream.hpp"
#include "text/field_size.hpp"
#include "text/numbers.hpp"
#include "text/polynomial_text.hpp"

namespace kelbo {
namespace {

void print_help(Output& o) {
  o.out(std::string(
      "Commands:\n"
      "  gf [number]: use finite field with [number] elements\n"
      "  [polynomial]: factor the given polynomial\n"
      "The polynomials can be written like this: 3x^4 + 2 x ^ 5 + 3 - 1 x\n"));
}

// The command on the output o; with a stream, its polynomial text goes to a
// worker.
void interpret(Session& session, Output& o, char* text, Stream* stream) {
  char* s = text;
  while (is_blank(*s)) ++s;
  if (lower(s[0]) == 'h' && lower(s[1]) == 'e' && lower(s[2]) == 'l' && lower(s[3]) == 'p') {
    s += 4;
    while (is_blank(*s)) ++s;
    print_help(o);
  }
  while (is_blank(*s)) ++s;
  if (lower(s[0]) == 'g' && lower(s[1]) == 'f') {
    s += 2;
    while (is_blank(*s)) ++s;
    char* size_text = s;
    while (*s && !is_blank(*s)) ++s;
    if (*s) *s++ = '\0';
    use_field(session, o, size_text);
  }
  while (is_blank(*s)) ++s;
  if (!*s) return;
  if (!stream) {
    factor_and_print(session, o, s);
  } else if (!session.field_selected) {
    o.err(std::string("Please specify a finite field before factoring a polynomial!\n"));
  } else {
    stream->add_task(s, session.field_prime);
  }
}

}  // namespace

bool select_field(Session& s, Output& o, const char* size_text) {
  const FieldSize size = read_field_size(size_text, &s.recent_primes);
  if (size.status != FieldSizeStatus::ok) {
    o.err(size.message);
    return false;
  }
  s.field_prime = size.p;
  return true;
}

bool use_field(Session& s, Output& o, const char* size_text) {
  if (!select_field(s, o, size_text)) return false;
  progress_note(o.progress(s.verbosity), "Using GF(%s)\n", size_text);
  s.field_selected = true;
  return true;
}

void run_command(Session& session, char* text, bool from_input) {
  if (!session.stream || !from_input) {
    // Arguments run here, in order, before any line is read: whether one
    // printed a result line decides whether standard input is read at all.
    Output direct;
    interpret(session, direct, text, nullptr);
    return;
  }
  Stream& stream = *session.stream;
  Output& o = stream.begin_line();
  interpret(session, o, text, &stream);
  stream.end_line();
}

}  // namespace kelbo

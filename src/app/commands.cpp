#include "app/commands.hpp"

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "app/stream.hpp"
#include "text/field_size.hpp"
#include "text/messages.hpp"
#include "text/numbers.hpp"
#include "text/polynomial_text.hpp"

namespace kelbo {
namespace {

void print_help(Output& o) { o.out(help_text, std::strlen(help_text)); }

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
    o.err(no_field_refusal().message);
  } else {
    stream->add_task(s, session.field_prime);
  }
}

}  // namespace

bool select_field(Session& s, Output& o, const char* size_text) {
  uint32_t p = 0;
  const Refusal r = read_field_size(size_text, &s.recent_primes, p);
  if (r) {
    o.err(r.message);
    return false;
  }
  s.field_prime = p;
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

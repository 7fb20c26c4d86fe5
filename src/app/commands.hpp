// The command interpreter: an optional "help", an optional field selection and
// an optional polynomial, in that order, in one text.
#pragma once
#include <cstdint>

#include "app/output.hpp"
#include "app/session.hpp"

namespace kelbo {

// Interprets one writable NUL-terminated command text; reports problems on
// standard error itself. With several threads, a polynomial read from
// standard input (from_input) is factored by the pool, its bytes written out
// in input order; every other command runs here.
void run_command(Session& s, char* text, bool from_input = false);

// select_field, then on success the "-v" note and field_selected.
bool use_field(Session& s, Output& o, const char* size_text);

// Makes the prime given by size_text the session's field, or says why not.
bool select_field(Session& s, Output& o, const char* size_text);

// Factors text over the session's field in the session's mode and prints its
// result line, or the reason it is refused, on o.
void factor_and_print(Session& s, Output& o, char* text);

}  // namespace kelbo

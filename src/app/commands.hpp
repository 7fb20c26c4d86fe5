// The command interpreter: an optional "help", an optional field selection and
// an optional polynomial, in that order, in one text.
#pragma once
#include <cstdint>

#include "app/session.hpp"

namespace kelbo {

// Interprets one writable NUL-terminated command text; reports problems on
// standard error itself.
void run_command(Session& s, char* text);

// select_field, then on success the "-v" note and field_selected.
bool use_field(Session& s, const char* size_text);

// Makes the prime given by size_text the session's field, or prints why not.
bool select_field(Session& s, const char* size_text);

// Factors text over the session's field in the session's mode and prints its
// result line, or the reason it is refused on standard error.
void factor_and_print(Session& s, char* text, uint32_t max_degree);

}  // namespace kelbo

// The command interpreter: an optional "help", an optional field selection and
// an optional polynomial, in that order, in one text.
#pragma once

namespace kelbo {

// Interprets one writable NUL-terminated command text; reports problems on
// standard error itself.
void run_command(char* text);

// select_field, then on success the "-v" note and field_selected.
bool use_field(const char* size_text);

// Makes the prime given by size_text the current field, or prints why not.
bool select_field(const char* size_text);

}  // namespace kelbo

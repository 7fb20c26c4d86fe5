// printf-style formatting into strings, for the message texts
// (messages.hpp), which are made byte for byte and printed by whoever holds
// them.
#pragma once
#include <cstdarg>
#include <string>

namespace kelbo {

// Appends the printf-style format with its arguments to out.
void append_format(std::string& out, const char* format, ...) __attribute__((format(printf, 2, 3)));
void append_vformat(std::string& out, const char* format, va_list args);

}  // namespace kelbo

// Messages as text: the front end and the library interface both say them,
// so they are made here, byte for byte, and printed by whoever holds them.
#pragma once
#include <string>

namespace kelbo {

// Appends the printf-style format with its arguments to out.
void append_format(std::string& out, const char* format, ...) __attribute__((format(printf, 2, 3)));

}  // namespace kelbo

/*
 * Formats printf-style text onto the end of a string in two passes, the first only measuring the
 * length and the second writing.
 */
#include "text/message.hpp"

#include <cstdio>

namespace kelbo {

void append_vformat(std::string& out, const char* format, va_list args) {
  va_list again;
  va_copy(again, args);
  const int n = std::vsnprintf(nullptr, 0, format, args);
  if (n > 0) {
    const std::size_t at = out.size();
    // One char more than the text, for the NUL that vsnprintf writes; the last resize drops it.
    out.resize(at + static_cast<std::size_t>(n) + 1);
    std::vsnprintf(out.data() + at, static_cast<std::size_t>(n) + 1, format, again);
    out.resize(at + static_cast<std::size_t>(n));
  }
  va_end(again);
}

void append_format(std::string& out, const char* format, ...) {
  va_list args;
  va_start(args, format);
  append_vformat(out, format, args);
  va_end(args);
}

}  // namespace kelbo

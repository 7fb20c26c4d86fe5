#include "factor/progress.hpp"

#include <cstdarg>
#include <cstdio>

namespace kelbo {

void progress_note(const Progress& sink, const char* format, ...) {
  if (sink.level < 1) return;
  va_list args;
  va_start(args, format);
  std::vfprintf(stderr, format, args);
  va_end(args);
}

void progress_detail(const Progress& sink, const char* format, ...) {
  if (sink.level < 2) return;
  va_list args;
  va_start(args, format);
  std::vfprintf(stderr, format, args);
  va_end(args);
  std::fflush(stderr);
}

}  // namespace kelbo

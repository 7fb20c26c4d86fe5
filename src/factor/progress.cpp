/*
 * Renders printf-style progress text and hands it to the sink's writer, or to standard error when
 * there is none. Both entry points test the level before touching their arguments, then share one
 * formatter.
 */
#include "factor/progress.hpp"

#include <cstdarg>
#include <cstdio>
#include <string>

namespace kelbo {
namespace {

void write_formatted(const Progress& sink, bool flush, const char* format, va_list args) {
  if (!sink.writer) {
    std::vfprintf(stderr, format, args);
    if (flush) std::fflush(stderr);
    return;
  }
  char small[256];
  va_list again;
  // The first vsnprintf uses up args, so a second pass over long text needs its own copy.
  va_copy(again, args);
  const int n = std::vsnprintf(small, sizeof small, format, args);
  // n leaves out the closing zero: 255 characters fit small, 256 go to big. A negative n writes
  // nothing.
  if (n >= 0 && static_cast<std::size_t>(n) < sizeof small) {
    sink.writer->write(sink.writer->to, small, static_cast<std::size_t>(n), flush);
  } else if (n >= 0) {
    std::string big(static_cast<std::size_t>(n) + 1, '\0');
    std::vsnprintf(big.data(), big.size(), format, again);
    sink.writer->write(sink.writer->to, big.data(), static_cast<std::size_t>(n), flush);
  }
  va_end(again);
}

}  // namespace

void progress_note(const Progress& sink, const char* format, ...) {
  if (sink.level < 1) return;
  va_list args;
  va_start(args, format);
  write_formatted(sink, false, format, args);
  va_end(args);
}

void progress_detail(const Progress& sink, const char* format, ...) {
  if (sink.level < 2) return;
  va_list args;
  va_start(args, format);
  write_formatted(sink, true, format, args);
  va_end(args);
}

}  // namespace kelbo

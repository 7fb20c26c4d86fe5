// Where the stages and the engines report how far they are: the "-v" notes
// and the "-vv" counters, on standard error. The front end makes one from its
// options and hands it down; nothing below it reads an option.
#pragma once

namespace kelbo {

struct Progress {
  int level = 0;  // 0 silent, 1 stage and phase notes, 2 counters and set-up notes too
};

// Printed when the level is at least 1; not flushed.
void progress_note(const Progress& sink, const char* format, ...) __attribute__((format(printf, 2, 3)));
// Printed when the level is at least 2, then flushed.
void progress_detail(const Progress& sink, const char* format, ...) __attribute__((format(printf, 2, 3)));

}  // namespace kelbo

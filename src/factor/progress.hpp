// Where the stages report how far they are: the "-v" notes and the "-vv"
// counters. The front end makes a sink from its options and hands it down;
// nothing below it reads an option. Text goes to standard error, or to a
// writer the front end gives (a record of one command, written out later in
// the order of the input).
#pragma once
#include <cstddef>
#include <cstdint>

namespace kelbo {

// Takes progress text; `flush` asks for it to reach its reader now.
struct ProgressWriter {
  void (*write)(void* to, const char* text, std::size_t n, bool flush) = nullptr;
  void* to = nullptr;
};

// Takes how far a stage has come, for a caller that shows it its own way
// (a progress bar): the stage's name ("square-free", "distinct-degree",
// "equal-degree") and its counters, done of total. Called on the thread that
// runs the stage's own steps, whatever the level.
struct ProgressReport {
  void (*report)(void* to, const char* stage, uint64_t done, uint64_t total) = nullptr;
  void* to = nullptr;
};

struct Progress {
  int level = 0;                         // 0 silent, 1 stage and phase notes, 2 counters and set-up notes too
  const ProgressWriter* writer = nullptr;  // none: standard error
  const ProgressReport* report = nullptr;  // none: counters only as text
};

// Written when the level is at least 1; not flushed.
void progress_note(const Progress& sink, const char* format, ...) __attribute__((format(printf, 2, 3)));
// Written when the level is at least 2, then flushed.
void progress_detail(const Progress& sink, const char* format, ...) __attribute__((format(printf, 2, 3)));
// To the report, when there is one.
inline void progress_report(const Progress& sink, const char* stage, uint64_t done, uint64_t total) {
  if (sink.report) sink.report->report(sink.report->to, stage, done, total);
}

}  // namespace kelbo

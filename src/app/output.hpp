// Where the bytes of one command go. With one thread, straight to the
// standard streams, as they come. With several, into the command's Line of a
// Batch, which the Sequencer writes out in the order of the input: the oldest
// line's standard error goes out as it comes (its counters stay live), every
// other line's waits until the ones before it are out, and a line's standard
// output follows when its command is done.
#pragma once
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "factor/progress.hpp"

namespace kelbo {

// The bytes of one command.
struct Line {
  std::string out;    // standard output, written when the command is done
  std::string err;    // standard error not yet written
  bool live = false;  // the oldest line: standard error goes straight out
  bool done = false;  // nothing more will be added
};

// The lines of consecutive commands, gathered by the reader, and the
// polynomial texts among them, which one worker handles in order.
struct Batch {
  struct Task {
    std::size_t line;     // the line it writes to
    std::size_t text_at;  // its text in `texts`, NUL-terminated
    uint32_t p;           // the field in force when it was read
  };
  std::mutex m;             // guards the lines once the batch is sent
  std::vector<Line> lines;  // no more are added once it is sent
  std::size_t written = 0;  // lines the sequencer has written out
  std::string texts;
  std::vector<Task> tasks;
  uint64_t work = 0;        // about the tasks' degrees squared, summed
};

class Output {
 public:
  Output();  // straight to the standard streams
  Output(Batch* batch, std::size_t line);
  Output(const Output&) = delete;
  Output& operator=(const Output&) = delete;

  void out(const char* s, std::size_t n);
  void out(const std::string& s) { out(s.data(), s.size()); }
  // flush: the text must reach its reader now (a live line writes it
  // through; a waiting one keeps it, to be written when it comes out).
  void err(const char* s, std::size_t n, bool flush = false);
  void err(const std::string& s) { err(s.data(), s.size()); }
  // The stages' sink of progress text at the given level.
  Progress progress(int level) const { return Progress{level, &writer_}; }

 private:
  Batch* batch_ = nullptr;
  std::size_t line_ = 0;
  ProgressWriter writer_;
};

// The batches whose bytes are not all out yet, oldest first.
class Sequencer {
 public:
  // A sent batch, behind every other.
  void push(std::shared_ptr<Batch> batch);
  // The line is done; writes out what may go out when it was the oldest.
  void close(Batch& batch, std::size_t line);
  // Writes out what may go out now: from the oldest line on, every done line
  // whole and the first one not done as far as it goes.
  void drain();
  // Waits until at most n batches are left.
  void wait_until_at_most(std::size_t n);
  // Batches left at this moment.
  std::size_t size() const { return size_.load(std::memory_order_relaxed); }

 private:
  std::mutex m_;
  std::condition_variable changed_;
  std::deque<std::shared_ptr<Batch>> batches_;
  std::atomic<std::size_t> size_{0};
};

}  // namespace kelbo

// Long calls for an interpreter that must keep answering signals: the work
// runs on a thread of its own while the calling thread wakes every slice to
// look around (check for an interrupt, show progress). Knows nothing of
// Python, so ThreadSanitizer can run it in a plain test.
#pragma once
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>

#include "kelbo/kelbo.hpp"

namespace kelbo {

// The latest progress report of a call, written by the thread that factors
// and read by the one that watches.
struct ProgressBox {
  std::atomic<const char*> stage{nullptr};  // a string literal of the library
  std::atomic<std::uint64_t> done{0};
  std::atomic<std::uint64_t> total{0};
  std::atomic<std::uint64_t> reports{0};    // how many have been written

  // The library's progress function; context is the box.
  static void record(void* context, const char* stage, std::uint64_t done, std::uint64_t total);
};

// Every later call of f stops at cancel (when not null) and reports its
// progress into box (when not null).
void watch(Factorizer& f, const std::atomic<bool>* cancel, ProgressBox* box);

// Runs work() on a new thread; on this one, runs feed() (work's input, when
// it arrives while work runs; may be empty) and then, until work returns,
// look() every slice. When feed() or look() throws, sets cancel (which work
// is to heed), waits for work to end and rethrows that; otherwise rethrows
// what work() threw. look() runs once more after work ends.
void run_watched(const std::function<void()>& work, const std::function<void()>& feed,
                 const std::function<void()>& look, std::atomic<bool>& cancel, std::chrono::milliseconds slice);

}  // namespace kelbo

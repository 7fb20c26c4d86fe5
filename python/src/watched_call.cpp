/*
 * Carries progress and the end of a long call between two threads. The worker writes its reports
 * through atomics and announces its end under a mutex, while the calling thread waits on a
 * condition variable one slice at a time. An exception from either side is held as an
 * exception_ptr and rethrown on the calling thread, after the join.
 */
#include "watched_call.hpp"

#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>

namespace kelbo {

void ProgressBox::record(void* context, const char* stage, std::uint64_t done, std::uint64_t total) {
  auto* box = static_cast<ProgressBox*>(context);
  box->stage.store(stage, std::memory_order_relaxed);
  box->done.store(done, std::memory_order_relaxed);
  box->total.store(total, std::memory_order_relaxed);
  // The release orders the three relaxed stores before the count, so a reader that loads the new
  // count with acquire sees this report's values or later ones.
  box->reports.fetch_add(1, std::memory_order_release);
}

void watch(Factorizer& f, const std::atomic<bool>* cancel, ProgressBox* box) {
  Watch w;
  w.cancel = cancel;
  if (box) {
    w.progress = &ProgressBox::record;
    w.context = box;
  }
  f.watch(w);
}

void run_watched(const std::function<void()>& work, const std::function<void()>& feed,
                 const std::function<void()>& look, std::atomic<bool>& cancel, std::chrono::milliseconds slice) {
  std::mutex mutex;
  std::condition_variable ended;
  bool finished = false;
  std::exception_ptr work_error;
  std::thread worker([&] {
    try {
      work();
    } catch (...) {
      work_error = std::current_exception();
    }
    std::lock_guard<std::mutex> lock(mutex);
    finished = true;
    ended.notify_one();
  });
  std::exception_ptr look_error;
  if (feed) {
    try {
      feed();
    } catch (...) {
      look_error = std::current_exception();
    }
  }
  while (!look_error) {
    bool done;
    {
      std::unique_lock<std::mutex> lock(mutex);
      done = ended.wait_for(lock, slice, [&] { return finished; });
    }
    try {
      look();
    } catch (...) {
      look_error = std::current_exception();
    }
    if (done) break;
  }
  // Has to come before the join, which otherwise waits until work ends of its own accord.
  if (look_error) cancel.store(true, std::memory_order_relaxed);
  worker.join();
  if (look_error) std::rethrow_exception(look_error);
  if (work_error) std::rethrow_exception(work_error);
}

}  // namespace kelbo

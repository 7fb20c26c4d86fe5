// What the engine views of one call share: the pool its operations may hand
// parts to, how many of the pool's workers it may have, and the caller's
// cancel flag. A view is made with it, and the views of a split's parts on
// other threads get the same.
#pragma once
#include <atomic>

#include "engine/thread_pool.hpp"

namespace kelbo {

// Thrown by a call whose cancel flag is set, at the next check between two
// steps; every handle and arena mark of the call unwinds with it, so the
// workspace and the contexts stay usable.
struct Cancelled {};

struct ViewShare {
  ThreadPool* pool = nullptr;                 // where parts of one operation may go, or none
  unsigned helpers = 0;                       // workers of the pool this polynomial may have
  const std::atomic<bool>* cancel = nullptr;  // set by the caller to stop the call
  // Whether the engine may keep interval products' factors in runs, which
  // takes more memory than multiplying them in one by one (off where the
  // process's memory does not allow it).
  bool interval_runs = true;
  // Set once the work under way is no longer needed (what a split's pieces
  // compute ahead of need): checked where cancel is, and thrown the same way.
  const std::atomic<bool>* enough = nullptr;
};

// Throws Cancelled when the flag is set (or, for a view's work ahead of
// need, when it is no longer needed: Engine::check_cancel).
inline void check_cancel(const std::atomic<bool>* cancel) {
  if (cancel && cancel->load(std::memory_order_relaxed)) throw Cancelled{};
}

}  // namespace kelbo

// The threads a run may use: worker threads, each with a workspace of its
// own, that a calling thread hands parts of its work to, and that a stream
// hands whole jobs to. Parts are offered, not owned: a caller gets only the
// workers that are idle, does every part nobody took, and then waits only for
// the parts already under way, so a pool busy with other work costs a caller
// nothing but a look at the queue, and nested splits cannot deadlock.
//
// What the parts of one split share is read-only while they run; each part
// writes only its own outputs (blocks its caller made, or values it hands
// back) and takes its temporaries from the workspace it is given. No handle
// is made or dropped on a block of another thread's pool.
#pragma once
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/workspace.hpp"

namespace kelbo {

class ThreadPool {
 public:
  // A pool of `threads` in all (at least 1): the caller and threads - 1
  // workers, or as many of them as could start (threads() tells). Worker
  // i's generator starts from seed + i + 1.
  explicit ThreadPool(unsigned threads, uint64_t seed = 0);
  ~ThreadPool();
  ThreadPool(const ThreadPool&) = delete;
  ThreadPool& operator=(const ThreadPool&) = delete;

  unsigned threads() const { return static_cast<unsigned>(workers_.size()) + 1; }

  // Runs part(i, ws) for every i < n: on the calling thread with `own`, and
  // on up to `helpers` idle workers with their workspaces, in no fixed order;
  // returns when every part is done. An exception of a part is rethrown
  // here once all have stopped.
  template <class Part>
  void for_each(std::size_t n, Workspace& own, unsigned helpers, Part&& part) {
    Split split;
    split.n = n;
    split.body = &part;
    split.call = [](void* body, std::size_t i, Workspace& ws) { (*static_cast<Part*>(body))(i, ws); };
    run_split(split, own, helpers);
  }

  // Runs job(ws) later on a worker; the pool must have one. Jobs start in
  // the order given; parts of splits go before them.
  void submit(std::function<void(Workspace&)> job);

  // Workers waiting for something to do, at this moment.
  unsigned idle() const;

 private:
  struct Split {
    std::size_t n = 0;
    void* body = nullptr;
    void (*call)(void*, std::size_t, Workspace&) = nullptr;
    std::size_t next = 0;    // the next part nobody has taken (under the pool's lock)
    unsigned offered = 0;    // helper entries put in the queue and not yet taken
    std::atomic<unsigned> running{0};  // helpers working on it (changed under the pool's lock)
    std::exception_ptr error;
    std::condition_variable done;
  };
  struct Entry {
    Split* split = nullptr;  // a helper's turn at a split, or
    std::function<void(Workspace&)> job;  // a job
  };

  // Starts worker i on spaces_[i]; false when the system cannot start it.
  bool start_worker(unsigned i);
  void run_split(Split& split, Workspace& own, unsigned helpers);
  // Takes and runs parts of split until none is left; the lock is held on
  // entry and exit and released around each part.
  void work_on(Split& split, Workspace& ws, std::unique_lock<std::mutex>& lock);
  void worker_main(Workspace& ws);

  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Entry> queue_;
  std::atomic<std::size_t> queued_{0};  // queue_.size(), read without the lock by waiting workers
  unsigned idle_ = 0;          // workers waiting
  unsigned offered_ = 0;       // helper entries in the queue
  bool stopping_ = false;
  std::vector<std::unique_ptr<Workspace>> spaces_;
  std::vector<std::thread> workers_;
};

}  // namespace kelbo

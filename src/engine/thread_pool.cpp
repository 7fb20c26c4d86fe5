#include "engine/thread_pool.hpp"

#include <algorithm>
#include <chrono>
#include <system_error>
#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace kelbo {

namespace {
// A worker that runs out of work watches the queue this long before it
// sleeps: the products of one polynomial come one after another, and a
// sleeping worker takes longer to wake than a part of a long product lasts
// (kelbo_bench_transform, BM_TransformMulTeam).
constexpr auto watch_before_sleep = std::chrono::microseconds(300);

void pause_briefly() {
#if defined(__x86_64__)
  _mm_pause();
#endif
}
}  // namespace

ThreadPool::ThreadPool(unsigned threads, uint64_t seed) {
  const unsigned workers = threads > 1 ? threads - 1 : 0;
  spaces_.reserve(workers);
  workers_.reserve(workers);
  for (unsigned i = 0; i < workers; ++i) spaces_.push_back(std::make_unique<Workspace>(seed + i + 1));
  for (unsigned i = 0; i < workers; ++i) {
    if (!start_worker(i)) {
      // No room for another thread (its stack, or a process limit): the
      // work gets done by those that started.
      spaces_.resize(i);
      break;
    }
  }
}

bool ThreadPool::start_worker(unsigned i) {
  try {
    workers_.emplace_back([this, i] { worker_main(*spaces_[i]); });
    return true;
  } catch (const std::system_error&) {
    return false;
  }
}

ThreadPool::~ThreadPool() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  // Workers leave only on an empty queue, so jobs still queued run before the joins finish.
  for (std::thread& t : workers_) t.join();
}

unsigned ThreadPool::idle() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return idle_;
}

void ThreadPool::submit(std::function<void(Workspace&)> job) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    queue_.push_back(Entry{nullptr, std::move(job)});
    queued_.store(queue_.size(), std::memory_order_relaxed);
  }
  wake_.notify_one();
}

void ThreadPool::work_on(Split& split, Workspace& ws, std::unique_lock<std::mutex>& lock) {
  while (split.next < split.n && !split.error) {
    const std::size_t i = split.next++;
    lock.unlock();
    std::exception_ptr error;
    try {
      split.call(split.body, i, ws);
    } catch (...) {
      error = std::current_exception();
    }
    lock.lock();
    // The first error is kept and ends the taking of parts; those already under way still finish.
    if (error && !split.error) split.error = error;
  }
}

void ThreadPool::run_split(Split& split, Workspace& own, unsigned helpers) {
  std::unique_lock<std::mutex> lock(mutex_);
  // Only workers nobody else has been promised, and no more than there are
  // parts besides the caller's own.
  const unsigned free_now = idle_ > offered_ ? idle_ - offered_ : 0;
  const std::size_t others = split.n > 1 ? split.n - 1 : 0;
  const unsigned k = static_cast<unsigned>(std::min<std::size_t>({helpers, free_now, others}));
  for (unsigned i = 0; i < k; ++i) queue_.push_front(Entry{&split, {}});
  queued_.store(queue_.size(), std::memory_order_relaxed);
  split.offered = k;
  offered_ += k;
  if (k == 1) wake_.notify_one();
  if (k > 1) wake_.notify_all();
  work_on(split, own, lock);
  if (split.offered > 0) {
    // Offers nobody took in time: the parts are done, take them back.
    offered_ -= split.offered;
    split.offered = 0;
    queue_.erase(std::remove_if(queue_.begin(), queue_.end(), [&](const Entry& e) { return e.split == &split; }),
                 queue_.end());
    queued_.store(queue_.size(), std::memory_order_relaxed);
  }
  if (split.running > 0) {
    // Helpers finish their last parts about when the caller does: watch
    // before sleeping. The lock is taken again before the Split may go, so a
    // helper's notification, made under it, is over by then.
    lock.unlock();
    const auto until = std::chrono::steady_clock::now() + watch_before_sleep;
    for (unsigned spins = 1; split.running.load(std::memory_order_acquire) > 0; ++spins) {
      pause_briefly();
      if (spins % 256 == 0) {
        if (std::chrono::steady_clock::now() > until) break;
        std::this_thread::yield();
      }
    }
    lock.lock();
  }
  split.done.wait(lock, [&] { return split.running == 0; });
  lock.unlock();
  if (split.error) std::rethrow_exception(split.error);
}

void ThreadPool::worker_main(Workspace& ws) {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    ++idle_;
    if (queue_.empty() && !stopping_) {
      lock.unlock();
      const auto until = std::chrono::steady_clock::now() + watch_before_sleep;
      // Watchers take the lock only by try_lock once something is queued, and
      // go on watching when others took it first: when a split offers fewer
      // parts than there are watchers, those left over neither queue on the
      // lock (sleeping in it) ahead of the caller, who needs it for every
      // part, nor fall asleep before their time is up.
      for (unsigned spins = 1;; ++spins) {
        if (queued_.load(std::memory_order_relaxed) != 0 && lock.try_lock()) {
          if (!queue_.empty() || stopping_) break;
          lock.unlock();  // another watcher took it: watch on
        }
        pause_briefly();
        if (spins % 256 == 0) {
          if (std::chrono::steady_clock::now() > until) {
            lock.lock();
            break;
          }
          std::this_thread::yield();
        }
      }
    }
    wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
    --idle_;
    if (queue_.empty()) return;  // stopping, and nothing left to do
    Entry e = std::move(queue_.front());
    queue_.pop_front();
    queued_.store(queue_.size(), std::memory_order_relaxed);
    if (e.split) {
      Split& split = *e.split;
      --split.offered;
      --offered_;
      ++split.running;
      work_on(split, ws, lock);
      if (--split.running == 0) split.done.notify_all();
    } else {
      lock.unlock();
      e.job(ws);
      lock.lock();
    }
  }
}

}  // namespace kelbo

#include "engine/thread_pool.hpp"

#include <algorithm>
#include <system_error>

namespace kelbo {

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
  }
  split.done.wait(lock, [&] { return split.running == 0; });
  lock.unlock();
  if (split.error) std::rethrow_exception(split.error);
}

void ThreadPool::worker_main(Workspace& ws) {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    ++idle_;
    wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
    --idle_;
    if (queue_.empty()) return;  // stopping, and nothing left to do
    Entry e = std::move(queue_.front());
    queue_.pop_front();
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

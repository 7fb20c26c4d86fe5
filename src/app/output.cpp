/*
 * Carries a command's bytes straight to the process's streams or, when an Output has a Batch, into
 * a Line that is released in input order. Threads fill lines under the batch's mutex and finish
 * with close, which drains if that line was live. Where both locks are held, the sequencer's mutex
 * is taken before the batch's.
 */
#include "app/output.hpp"

#include <cstdio>

#include "app/stdout_writes.hpp"

namespace kelbo {
namespace {

void to_stderr(const char* s, std::size_t n, bool flush) {
  std::fwrite(s, 1, n, stderr);
  if (flush) std::fflush(stderr);
}

void write_progress(void* to, const char* text, std::size_t n, bool flush) {
  static_cast<Output*>(to)->err(text, n, flush);
}

}  // namespace

Output::Output() : writer_{write_progress, this} {}
Output::Output(Batch* batch, std::size_t line) : batch_(batch), line_(line), writer_{write_progress, this} {}

void Output::out(const char* s, std::size_t n) {
  if (!batch_) {
    write_stdout(s, n);
    return;
  }
  std::lock_guard<std::mutex> lock(batch_->m);
  batch_->lines[line_].out.append(s, n);
}

void Output::err(const char* s, std::size_t n, bool flush) {
  if (!batch_) {
    to_stderr(s, n, flush);
    return;
  }
  std::lock_guard<std::mutex> lock(batch_->m);
  Line& line = batch_->lines[line_];
  if (line.live) {
    to_stderr(s, n, flush);
  } else {
    line.err.append(s, n);
  }
}

void Sequencer::push(std::shared_ptr<Batch> batch) {
  std::lock_guard<std::mutex> lock(m_);
  batches_.push_back(std::move(batch));
  size_.store(batches_.size(), std::memory_order_relaxed);
}

void Sequencer::close(Batch& batch, std::size_t line) {
  bool live;
  {
    std::lock_guard<std::mutex> lock(batch.m);
    batch.lines[line].done = true;
    live = batch.lines[line].live;
  }
  // drain locks this same batch mutex when it reaches the batch, so it is called only after the
  // block above has released it.
  if (live) drain();
}

void Sequencer::drain() {
  std::lock_guard<std::mutex> lock(m_);
  bool changed = false;
  while (!batches_.empty()) {
    const std::shared_ptr<Batch> head = batches_.front();  // outlives its lock
    bool whole = false;
    {
      std::lock_guard<std::mutex> head_lock(head->m);
      while (head->written < head->lines.size()) {
        Line& line = head->lines[head->written];
        // The held-back text goes out before live is set, all under the batch lock, so a
        // concurrent err call cannot slip newer text ahead of older.
        if (!line.live) {
          if (!line.err.empty()) to_stderr(line.err.data(), line.err.size(), true);
          std::string().swap(line.err);
          line.live = true;
        }
        // The line stays live here, so its own close will call drain again and carry on from this
        // point.
        if (!line.done) break;
        write_stdout(line.out.data(), line.out.size());
        std::string().swap(line.out);
        ++head->written;
      }
      whole = head->written == head->lines.size();
    }
    if (!whole) break;
    batches_.pop_front();
    changed = true;
  }
  if (changed) {
    // Stored under the mutex, which lets size() read a recent count without locking.
    size_.store(batches_.size(), std::memory_order_relaxed);
    changed_.notify_all();
  }
}

void Sequencer::wait_until_at_most(std::size_t n) {
  std::unique_lock<std::mutex> lock(m_);
  changed_.wait(lock, [&] { return batches_.size() <= n; });
}

}  // namespace kelbo

/*
 * Gathers the reader's lines into batches, runs their polynomial texts on the pool's workers and
 * lets lines out through the sequencer. For each line the reader calls begin_line, add_task if it
 * has a polynomial, then end_line, which sends a full batch. Separately, admit and release keep a
 * count of bytes in flight under one mutex.
 */
#include "app/stream.hpp"

#include <cstring>

namespace kelbo {

Stream::Stream(unsigned threads, uint64_t seed, const RunSettings& run, Contexts& shared)
    : settings(run),
      contexts(shared),
      pool_(threads + 1, seed),
      max_batches_(4 * std::size_t{threads}),
      admission_floor_((run.physical_memory ? run.physical_memory : uint64_t{1} << 32) / (4 * uint64_t{threads})),
      limit_(run.physical_memory ? run.physical_memory : uint64_t{1} << 32) {}

Output& Stream::begin_line() {
  if (!gathering_) {
    // Waiting down to half, not just below the bound, spares a wait per batch: with 8 threads, 32
    // batches drop to 16.
    if (sequencer_.size() >= max_batches_) wait_until_at_most(max_batches_ / 2);
    gathering_ = std::make_shared<Batch>();
    gathering_->lines.reserve(batch_max_lines);
  }
  gathering_->lines.emplace_back();
  line_output_ = std::make_unique<Output>(gathering_.get(), gathering_->lines.size() - 1);
  return *line_output_;
}

void Stream::end_line() {
  Batch& b = *gathering_;
  const bool task = !b.tasks.empty() && b.tasks.back().line == b.lines.size() - 1;
  if (!task) b.lines.back().done = true;  // nobody else sees the batch yet
  if (b.lines.size() >= batch_max_lines || b.work >= batch_work) send();
}

void Stream::add_task(const char* text, uint32_t p) {
  Batch& b = *gathering_;
  const std::size_t n = std::strlen(text);
  b.tasks.push_back(Batch::Task{b.lines.size() - 1, b.texts.size(), p});
  // The NUL is copied too, so each text ends where the next task's offset begins.
  b.texts.append(text, n + 1);
  // About the square of the degree: a line is as long as its terms, so its
  // length bounds the work of dense lines well enough for batching.
  b.work += static_cast<uint64_t>(n) * n;
}

void Stream::send() {
  if (!gathering_) return;
  std::shared_ptr<Batch> batch = std::move(gathering_);
  gathering_.reset();
  line_output_.reset();
  // Pushed before the pool sees it, so the reader's order fixes the batch's place.
  sequencer_.push(batch);
  if (batch->tasks.empty()) {
    sequencer_.drain();
    return;
  }
  pool_.submit([this, batch](Workspace& ws) { run_batch(*batch, ws); });
}

void Stream::run_batch(Batch& batch, Workspace& ws) {
  RecentContexts recent;
  const std::size_t n = batch.tasks.size();
  for (std::size_t i = 0; i < n; ++i) {
    run_text_task(*this, batch, batch.tasks[i], ws, recent);
    sequencer_.close(batch, batch.tasks[i].line);
  }
  sequencer_.drain();
}

void Stream::wait_until_at_most(std::size_t n) {
  send();
  sequencer_.drain();  // lines the reader closed itself wait for nobody else
  sequencer_.wait_until_at_most(n);
}

void Stream::limit_memory(uint64_t bytes) {
  settings.physical_memory = bytes;
  limit_ = bytes ? bytes : uint64_t{1} << 32;
  admission_floor_ = limit_ / (4 * uint64_t{pool_.threads() - 1});
}

void Stream::admit(uint64_t bytes) {
  if (bytes < admission_floor_) return;
  std::unique_lock<std::mutex> lock(m_);
  // With no job counted, even a polynomial above limit_ gets in; otherwise it would wait forever.
  freed_.wait(lock, [&] { return jobs_ == 0 || in_flight_ + bytes <= limit_; });
  in_flight_ += bytes;
  ++jobs_;
}

void Stream::release(uint64_t bytes) {
  // Must be given the same bytes as admit, or the counts drift.
  if (bytes < admission_floor_) return;
  {
    std::lock_guard<std::mutex> lock(m_);
    in_flight_ -= bytes;
    --jobs_;
  }
  // Waiters need different amounts, so all check again.
  freed_.notify_all();
}

}  // namespace kelbo

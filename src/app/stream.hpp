// A run on several threads: the pool whose workers factor the polynomials,
// the sequencer that writes every command's bytes out in input order, the
// batch the reader is gathering, and the admission of polynomials by memory,
// so that polynomials in flight together never need more than one alone
// could have had.
#pragma once
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>

#include "app/contexts.hpp"
#include "app/output.hpp"
#include "engine/context.hpp"
#include "engine/thread_pool.hpp"
#include "gf2/gf2_engine.hpp"
#include "kernels/cpu.hpp"

namespace kelbo {

// The contexts the tasks of one batch used last: a batch of lines over one
// field asks the run's Contexts once.
struct RecentContexts {
  std::shared_ptr<const Context> gfp;
  std::shared_ptr<const Gf2Context> gf2;
};

// What every task of the run shares, fixed before the first command.
struct RunSettings {
  int verbosity = 0;
  bool use_fft = false;
  CpuFeatures cpu;
  uint64_t physical_memory = 0;
};

// A batch goes to a worker once its tasks' work (the squares of their texts'
// lengths, summed) reaches this, about 8 ms of factoring: a hundred and sixty
// dense lines of degree 20, or one line of degree 500 alone; or once it holds
// batch_max_lines lines. Set on the peer benchmark's 100,000-line stream
// repeated ten times, 8 threads (one thread: 7.5 to 8.1 s): 64 lines and 2^20
// took 1.31 to 1.35 s, 128 and 2^21 1.22 to 1.25, 256 and 2^22 1.16 to 1.18,
// 512 and 2^22 1.11 to 1.19, 1024 and 2^23 1.10 to 1.12. Fewer hand-overs
// save the cache traffic between the reader and the workers; more work a
// batch would leave a short stream of mid-sized lines to fewer workers.
inline constexpr uint64_t batch_work = uint64_t{1} << 22;
inline constexpr std::size_t batch_max_lines = 512;

class Stream {
 public:
  // `threads` workers (the reading thread only reads, interprets commands and
  // writes out).
  Stream(unsigned threads, uint64_t seed, const RunSettings& settings, Contexts& contexts);

  // A line for the next command, in the batch being gathered.
  Output& begin_line();
  // The current line's polynomial text goes to a worker, over GF(p).
  void add_task(const char* text, uint32_t p);
  // The reader is done with the current line (a worker finishes it when it
  // has a task); the batch goes when it is full.
  void end_line();
  // Sends the batch gathered so far.
  void send();
  // Sends what has gathered and waits until at most n batches are left
  // (0: every byte of every command read is out).
  void wait_until_at_most(std::size_t n);
  // Writes out what may go out now.
  void drain() { sequencer_.drain(); }

  // Waits until `bytes` more fit beside what is in flight (or nothing is),
  // then counts them in; release counts them out. Polynomials below
  // admission_floor need none: one per thread of them fits in a quarter of
  // the memory.
  void admit(uint64_t bytes);
  void release(uint64_t bytes);

  // The memory the run may have, read again once the workers run (their
  // stacks count against an address-space limit); before the first command.
  void limit_memory(uint64_t bytes);

  RunSettings settings;  // fixed once the first command is read
  Contexts& contexts;
  ThreadPool& pool() { return pool_; }

 private:
  void run_batch(Batch& batch, Workspace& ws);

  ThreadPool pool_;
  Sequencer sequencer_;
  std::shared_ptr<Batch> gathering_;
  std::unique_ptr<Output> line_output_;
  std::size_t max_batches_;
  uint64_t admission_floor_;
  uint64_t limit_;
  std::mutex m_;
  std::condition_variable freed_;
  uint64_t in_flight_ = 0;
  unsigned jobs_ = 0;
};

// Handles one polynomial text of a batch on a worker's workspace, writing to
// the task's line (factor_and_print.cpp).
void run_text_task(Stream& stream, Batch& batch, const Batch::Task& task, Workspace& ws, RecentContexts& recent);

}  // namespace kelbo

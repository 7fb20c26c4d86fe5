// What a Factorizer holds, and what a one-off call builds for its field: the
// field, the processor's kernels, the contexts kept while they serve, the
// calling thread's workspace and the pool of the other threads. The calls
// check as the program does (the memory a degree needs, before anything is
// allocated for it) and throw kelbo::Error with the program's messages.
#pragma once
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "engine/context.hpp"
#include "engine/poly_block.hpp"
#include "engine/thread_pool.hpp"
#include "engine/workspace.hpp"
#include "factor/factor_list.hpp"
#include "gf2/gf2_engine.hpp"
#include "kelbo/kelbo.hpp"
#include "kernels/cpu.hpp"

namespace kelbo {

// The thread counts a Factorizer takes, as the program's KELBO_THREADS.
inline constexpr unsigned max_threads = 1024;

// Throws invalid_argument unless 1 <= threads <= max_threads.
void check_thread_count(unsigned threads);

struct Core {
  uint32_t p;
  unsigned threads;
  CpuFeatures cpu;
  uint64_t physical_memory = 0;  // bytes the process may have, 0 when unknown
  bool memory_read = false;      // physical_memory has been read
  std::unique_ptr<const Context> gfp;
  std::unique_ptr<const Gf2Context> gf2;
  Workspace ws;
  std::unique_ptr<ThreadPool> pool;  // the other threads, made when first used
  FactorList found;                  // the driver's result, emptied after each call

  Core(const PrimeField& field, unsigned threads);
};

// The pool of the other threads for a factorization that can split its
// work: made at the first call that asks, so that a Factorizer starts no
// thread before it has work for one; null for one thread.
ThreadPool* core_pool(Core& core);

// The factorization of the polynomial of coefficients c (lowest first, each
// reduced modulo p) into out.
void core_factor(Core& core, std::span<const uint32_t> c, Factorization& out);
void core_factor(Core& core, std::span<const int32_t> c, Factorization& out);
bool core_is_irreducible(Core& core, std::span<const uint32_t> c);
bool core_is_irreducible(Core& core, std::span<const int32_t> c);
// The coefficients of a polynomial text, lowest first, trimmed.
std::vector<uint32_t> core_parse(Core& core, std::string_view text);

}  // namespace kelbo

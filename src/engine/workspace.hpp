// What one thread changes while it factors: the scratch arena every operation
// takes its temporaries from, the pool its polynomials come from and its own
// random generator. A workspace serves any field and engine, one
// polynomial after another; it is never shared between threads.
#pragma once
#include <cstdint>

#include "engine/block_pool.hpp"
#include "kernels/arena.hpp"
#include "kernels/random.hpp"

namespace kelbo {

struct Workspace {
  ScratchArena arena;
  BlockPool pool;
  Random rng;

  Workspace() = default;
  explicit Workspace(uint64_t seed) { rng.state = seed; }
  Workspace(const Workspace&) = delete;
  Workspace& operator=(const Workspace&) = delete;
  ~Workspace() { arena_free(arena); }
};

}  // namespace kelbo

// What one thread changes while it factors: the scratch arena every operation
// takes its temporaries from, the pool its polynomials come from and its own
// random generator. A workspace serves any field and engine, one
// polynomial after another; it is never shared between threads.
#pragma once
#include <cstdint>
#include <vector>

#include "engine/block_pool.hpp"
#include "kernels/arena.hpp"
#include "kernels/random.hpp"

namespace kelbo {

struct Workspace {
  ScratchArena arena;
  BlockPool pool;
  Random rng;
  // Storage of spectra an operation keeps while it runs (Engine::
  // factor_keep_stashed), kept at its size for the next one.
  std::vector<std::vector<uint32_t>> spectra;

  Workspace() = default;
  explicit Workspace(uint64_t seed) { rng.state = seed; }
  Workspace(const Workspace&) = delete;
  Workspace& operator=(const Workspace&) = delete;
  ~Workspace() { arena_free(arena); }
};

}  // namespace kelbo

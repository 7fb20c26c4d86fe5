// One operation's independent parts spread over a pool: the calling engine
// does parts on its own workspace, and each idle worker that takes some does
// them through a view of the same context over its own workspace. Below a
// crossover, or without a pool, every part runs here, in order.
#pragma once
#include <cstddef>

#include "engine/thread_pool.hpp"
#include "engine/workspace.hpp"

namespace kelbo {

// part(i, engine) for every i < n; E is an engine view (Engine, Gf2Engine).
// Parts share only what is read-only while they run.
template <class E, class Part>
void split_parts(E& eng, std::size_t n, Part&& part) {
  if (!eng.pool || eng.helpers == 0 || n < 2) {
    for (std::size_t i = 0; i < n; ++i) part(i, eng);
    return;
  }
  eng.pool->for_each(n, eng.ws, eng.helpers, [&](std::size_t i, Workspace& w) {
    if (&w == &eng.ws) {
      part(i, eng);
      return;
    }
    // An idle worker's workspace: nothing of it is in use.
    E other(eng.ctx, w, eng.max_degree, eng.share());
    part(i, other);
  });
}

}  // namespace kelbo

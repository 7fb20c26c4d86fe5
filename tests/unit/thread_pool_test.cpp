// The thread pool: every part of a split runs exactly once whatever the
// thread count, splits nest without waiting on each other, a part's
// exception reaches the caller, and jobs all run, each with a workspace of
// its own thread.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

#include "engine/thread_pool.hpp"

namespace {

using kelbo::ThreadPool;
using kelbo::Workspace;

TEST(ThreadPool, EveryPartRunsOnceAtEveryThreadCount) {
  for (unsigned threads : {1u, 2u, 3u, 8u}) {
    ThreadPool pool(threads);
    EXPECT_EQ(pool.threads(), threads);
    Workspace own;
    for (std::size_t n : {0u, 1u, 2u, 7u, 100u}) {
      std::vector<std::atomic<int>> runs(n);
      std::mutex m;
      std::set<const Workspace*> spaces;
      pool.for_each(n, own, threads - 1, [&](std::size_t i, Workspace& ws) {
        runs[i].fetch_add(1);
        std::lock_guard<std::mutex> lock(m);
        spaces.insert(&ws);
      });
      for (std::size_t i = 0; i < n; ++i) EXPECT_EQ(runs[i].load(), 1) << "part " << i << " of " << n;
      EXPECT_LE(spaces.size(), std::min<std::size_t>(threads, n ? n : 1));
    }
  }
}

// A part that splits again gets whatever workers are idle, or none, and
// still finishes: its parts run on its own thread.
TEST(ThreadPool, NestedSplitsFinish) {
  ThreadPool pool(4);
  Workspace own;
  std::atomic<int> leaves{0};
  pool.for_each(6, own, 3, [&](std::size_t, Workspace& ws) {
    pool.for_each(5, ws, 3, [&](std::size_t, Workspace&) {
      std::this_thread::sleep_for(std::chrono::microseconds(200));
      leaves.fetch_add(1);
    });
  });
  EXPECT_EQ(leaves.load(), 30);
}

TEST(ThreadPool, AnExceptionOfAPartReachesTheCaller) {
  ThreadPool pool(3);
  Workspace own;
  std::atomic<int> started{0};
  EXPECT_THROW(pool.for_each(50, own, 2,
                             [&](std::size_t i, Workspace&) {
                               started.fetch_add(1);
                               if (i == 3) throw std::runtime_error("part 3");
                             }),
               std::runtime_error);
  EXPECT_GE(started.load(), 4);
  // The pool still works afterwards.
  std::atomic<int> runs{0};
  pool.for_each(10, own, 2, [&](std::size_t, Workspace&) { runs.fetch_add(1); });
  EXPECT_EQ(runs.load(), 10);
}

TEST(ThreadPool, JobsAllRunOnWorkers) {
  std::atomic<int> runs{0};
  std::mutex m;
  std::set<const Workspace*> spaces;
  {
    ThreadPool pool(3);
    for (int i = 0; i < 200; ++i)
      pool.submit([&](Workspace& ws) {
        runs.fetch_add(1);
        std::lock_guard<std::mutex> lock(m);
        spaces.insert(&ws);
      });
  }  // the pool finishes its jobs before it goes
  EXPECT_EQ(runs.load(), 200);
  EXPECT_LE(spaces.size(), 2u);
}

}  // namespace

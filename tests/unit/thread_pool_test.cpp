// The thread pool: every part of a split runs exactly once whatever the
// thread count, splits nest without waiting on each other, a part's
// exception reaches the caller, and jobs all run, each with a workspace of
// its own thread.
#include <gtest/gtest.h>

#include <pthread.h>
#include <sys/resource.h>

#include <cinttypes>
#include <cstdio>
#include <memory>

#include <atomic>
#include <chrono>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

#include "engine/thread_pool.hpp"
#include "support/valgrind.hpp"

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

// Under an address-space limit that leaves room for a few thread stacks, a
// pool asked for many starts fewer workers and still runs every part and
// every job.
TEST(ThreadPool, ThreadsThatCannotStartAreDoneWithout) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "the sanitizers' shadow memory takes more address space than the limit leaves";
#endif
  if (support::under_valgrind()) GTEST_SKIP() << "under valgrind, whose own memory the limit would starve";
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_AS, &saved), 0);
  pthread_attr_t attr;
  ASSERT_EQ(pthread_attr_init(&attr), 0);
  std::size_t stack = 0;
  pthread_attr_getstacksize(&attr, &stack);
  pthread_attr_destroy(&attr);
  uint64_t mapped = 0;
  if (FILE* f = std::fopen("/proc/self/status", "r")) {
    char line[256];
    while (std::fgets(line, sizeof line, f))
      if (std::sscanf(line, "VmSize: %" SCNu64, &mapped) == 1) break;
    std::fclose(f);
  }
  ASSERT_GT(mapped, 0u);
  // Room for about three stacks beside what is mapped.
  rlimit lowered = saved;
  lowered.rlim_cur = mapped * 1024 + 3 * stack + stack / 2;
  if (saved.rlim_max != RLIM_INFINITY && saved.rlim_max < lowered.rlim_cur) GTEST_SKIP() << "hard limit lower";
  ASSERT_EQ(setrlimit(RLIMIT_AS, &lowered), 0);
  std::unique_ptr<ThreadPool> pool;
  try {
    pool = std::make_unique<ThreadPool>(64, 7);
  } catch (...) {
    setrlimit(RLIMIT_AS, &saved);
    throw;
  }
  ASSERT_EQ(setrlimit(RLIMIT_AS, &saved), 0);
  if (pool->threads() == 64) GTEST_SKIP() << "the limit is not enforced here (an emulator keeps it to itself)";
  EXPECT_GE(pool->threads(), 1u);
  EXPECT_LT(pool->threads(), 64u);
  Workspace own;
  std::vector<std::atomic<int>> runs(100);
  pool->for_each(runs.size(), own, 63, [&](std::size_t i, Workspace&) { runs[i].fetch_add(1); });
  for (std::size_t i = 0; i < runs.size(); ++i) EXPECT_EQ(runs[i].load(), 1) << "part " << i;
  if (pool->threads() > 1) {
    std::atomic<int> jobs{0};
    for (int i = 0; i < 50; ++i) pool->submit([&](Workspace&) { jobs.fetch_add(1); });
    pool.reset();  // waits for the jobs
    EXPECT_EQ(jobs.load(), 50);
  }
}

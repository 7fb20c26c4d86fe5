// The module's threading without the interpreter, for ThreadSanitizer: a
// batch fed while its threads work, stopped by a failure, an early end of
// the feed or the cancel flag; a watched call stopped from the watching
// thread, with progress crossing between the two.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <random>
#include <stdexcept>
#include <thread>
#include <vector>

#include "batch.hpp"
#include "kelbo/kelbo.hpp"
#include "watched_call.hpp"

namespace kelbo {
namespace {

// Each item gets d + 1 coefficients with d from 1 to max_degree, and the last is 1, so no list is
// all zeros. The fixed seed makes a failing run repeatable.
std::vector<BatchItem> random_items(std::size_t count, std::uint32_t p, std::uint32_t max_degree, unsigned seed) {
  std::mt19937 rng(seed);
  std::vector<BatchItem> items(count);
  for (BatchItem& item : items) {
    const std::uint32_t d = 1 + rng() % max_degree;
    for (std::uint32_t i = 0; i < d; ++i) item.coefficients.push_back(rng() % p);
    item.coefficients.push_back(1);
  }
  return items;
}

// The reference for the batch: one Factorizer takes the items in turn, so the order of its results
// is the order of the input.
std::vector<Factorization> one_at_a_time(std::uint32_t p, const std::vector<BatchItem>& items) {
  Factorizer f{PrimeField(p)};
  std::vector<Factorization> out;
  for (const BatchItem& item : items) out.push_back(item.is_text ? f.factor(f.parse(item.text)) : f.factor(item.coefficients));
  return out;
}

// Fills a copy of items into `into` on another thread, publishing as it goes.
std::thread feeding(const std::vector<BatchItem>& items, std::vector<BatchItem>& into, ItemFeed& feed) {
  // Sized before the thread starts, so the writes below fill elements in place and never move the
  // array the batch is reading. The three references are captured, so the caller must join before
  // they go out of scope.
  into.assign(items.size(), BatchItem{});
  return std::thread([&items, &into, &feed] {
    for (std::size_t i = 0; i < items.size(); ++i) {
      into[i] = items[i];
      // Publishes only after the items counted are written. With 300 items this happens at 7, 14
      // and so on up to 294, and the publish after the loop brings the last 6.
      if (i % 7 == 6) feed.publish(i + 1);
    }
    feed.publish(items.size());
    feed.close();
  });
}

TEST(PythonThreads, BatchFedWhileItRunsGivesResultsInInputOrder) {
  const std::uint32_t p = 65521;
  std::vector<BatchItem> items = random_items(300, p, 30, 1);
  // One text item among the coefficient lists, so a single batch takes both branches of reading an
  // item.
  items[17] = BatchItem{{}, "x^12 - 1", true};
  const std::vector<Factorization> expected = one_at_a_time(p, items);
  for (unsigned threads : {1u, 3u, 8u}) {
    std::vector<BatchItem> fed;
    ItemFeed feed;
    std::thread producer = feeding(items, fed, feed);
    std::vector<Factorization> results(items.size());
    std::atomic<bool> cancel{false};
    const BatchOutcome outcome = factor_batch(PrimeField(p), fed, feed, results, threads, cancel);
    producer.join();
    EXPECT_FALSE(outcome.error) << threads;
    // Without a failure, failed is the number of items, one past the last index.
    EXPECT_EQ(outcome.failed, items.size());
    EXPECT_EQ(results, expected) << threads;
  }
}

TEST(PythonThreads, BatchReportsItsFirstFailureInInputOrder) {
  std::vector<BatchItem> items = random_items(400, 5, 10, 2);
  // Two bad items with different messages: index 40 must be reported even if a thread meets index
  // 250 first, and the 'y' in the message shows which one it was.
  items[250] = BatchItem{{}, "x + z", true};
  items[40] = BatchItem{{}, "x + y", true};
  for (unsigned threads : {1u, 3u, 8u}) {
    ItemFeed feed(items.size());
    std::vector<Factorization> results(items.size());
    std::atomic<bool> cancel{false};
    const BatchOutcome outcome = factor_batch(PrimeField(5), items, feed, results, threads, cancel);
    ASSERT_TRUE(outcome.error);
    EXPECT_EQ(outcome.failed, 40u);
    try {
      std::rethrow_exception(outcome.error);
    } catch (const Error& e) {
      EXPECT_EQ(e.status(), Status::syntax);
      EXPECT_STREQ(e.what(), "Cannot parse coefficient 'y'!\n");
    }
  }
}

TEST(PythonThreads, BatchStopsWhenItsFeedEndsEarlyOrAtCancel) {
  const std::vector<BatchItem> items = random_items(200, 101, 20, 3);
  ItemFeed short_feed;
  std::thread closer([&] {
    // Only 50 of the 200 items ever come, so the batch has to return without an error instead of
    // waiting for the other 150.
    short_feed.publish(50);
    short_feed.close();
  });
  std::vector<Factorization> results(items.size());
  std::atomic<bool> cancel{false};
  EXPECT_FALSE(factor_batch(PrimeField(101), items, short_feed, results, 4, cancel).error);
  closer.join();

  // Long polynomials: the cancel flag stops the ones under way too.
  const std::vector<BatchItem> long_items = random_items(8, 2147483647u, 6000, 4);
  ItemFeed feed(long_items.size());
  std::vector<Factorization> long_results(long_items.size());
  std::thread canceller([&] {
    // The pause lets the factoring get under way first; the test relies on the eight long items
    // taking more than 100 ms.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    cancel.store(true);
  });
  const BatchOutcome outcome = factor_batch(PrimeField(2147483647u), long_items, feed, long_results, 4, cancel);
  canceller.join();
  ASSERT_TRUE(outcome.error);
  try {
    std::rethrow_exception(outcome.error);
  } catch (const Error& e) {
    EXPECT_EQ(e.status(), Status::cancelled);
  }
}

TEST(PythonThreads, WatchedCallStopsWhenTheWatcherThrowsAndReportsProgress) {
  const std::vector<BatchItem> item = random_items(1, 2147483647u, 8000, 5);
  Factorizer f{PrimeField(2147483647u), 2};
  std::atomic<bool> cancel{false};
  ProgressBox box;
  watch(f, &cancel, &box);
  int looks = 0;
  std::uint64_t reports_seen = 0;
  Status work_status = Status::ok;
  EXPECT_THROW(run_watched(
                   [&] {
                     // The work catches its own Error to keep the status, since run_watched
                     // rethrows the watcher's exception in preference to the work's.
                     try {
                       f.factor(item[0].coefficients);
                     } catch (const Error& e) {
                       work_status = e.status();
                     }
                   },
                   nullptr,
                   [&] {
                     reports_seen = box.reports.load(std::memory_order_acquire);
                     // Each look follows a wait of up to 50 ms, so the throw comes about 200 ms
                     // in. The polynomial must still be factoring then: had the work ended sooner,
                     // the loop would stop before the fourth look and nothing would be thrown.
                     if (++looks == 4) throw std::runtime_error("interrupted");
                   },
                   cancel, std::chrono::milliseconds(50)),
               std::runtime_error);
  EXPECT_TRUE(cancel.load());
  EXPECT_EQ(work_status, Status::cancelled);  // stopped, not run to its end
  EXPECT_GT(box.reports.load(), 0u);

  // Usable again once the flag is cleared; the work's own error comes through.
  cancel.store(false);
  Factorization r;
  run_watched([&] { r = f.factor(std::vector<std::uint32_t>{3, 0, 3}); }, nullptr, [] {}, cancel,
              std::chrono::milliseconds(50));
  // 3x^2 + 3 is 3 times x^2 + 1, which stays whole because 2147483647 leaves 3 when divided by 4,
  // so -1 has no square root in the field.
  EXPECT_EQ(format(r), "3 (x^2+1)\n");
  EXPECT_THROW(run_watched([&] { f.parse("x + y"); }, nullptr, [] {}, cancel, std::chrono::milliseconds(50)), Error);
  // A feed that throws skips the watching loop altogether; its exception still waits for the join
  // before it reaches the caller.
  EXPECT_THROW(run_watched([] {}, [] { throw std::runtime_error("feed"); }, [] {}, cancel,
                           std::chrono::milliseconds(50)),
               std::runtime_error);
}

}  // namespace
}  // namespace kelbo

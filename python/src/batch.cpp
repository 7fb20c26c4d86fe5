/*
 * Threads claim item indices from a shared counter, wait until the feed has published the claimed
 * item, and write its factorization to the result slot of the same index. The first exception
 * stops further claims, while items already claimed still run, so the lowest failing index is the
 * one reported. The calling thread works as well, then joins the helpers.
 */
#include "batch.hpp"

#include <algorithm>
#include <system_error>
#include <thread>

#include "watched_call.hpp"

namespace kelbo {

void ItemFeed::publish(std::size_t ready) {
  {
    // Storing under the mutex keeps a waiter from missing the notification between its test and
    // its sleep.
    std::lock_guard<std::mutex> lock(mutex_);
    ready_.store(ready, std::memory_order_release);
  }
  changed_.notify_all();
}

void ItemFeed::close() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    closed_ = true;
  }
  changed_.notify_all();
}

bool ItemFeed::wait_for(std::size_t i) {
  // Once the reading is ahead, as it mostly is, no thread takes the lock.
  if (i < ready_.load(std::memory_order_acquire)) return true;
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait(lock, [&] { return i < ready_.load(std::memory_order_relaxed) || closed_; });
  // Items published before the close still count: after publish(64) and close(), 63 gives true and
  // 64 false.
  return i < ready_.load(std::memory_order_relaxed);
}

BatchOutcome factor_batch(const PrimeField& field, const std::vector<BatchItem>& items, ItemFeed& feed,
                          std::vector<Factorization>& results, unsigned threads, const std::atomic<bool>& cancel) {
  std::atomic<std::size_t> next{0};
  std::atomic<bool> stop{false};
  std::mutex mutex;
  BatchOutcome outcome{items.size(), nullptr};
  auto fail = [&](std::size_t i) {
    std::lock_guard<std::mutex> lock(mutex);
    // Equality matters for an empty batch, where failed starts at 0 and fail(0) must still record
    // its error.
    if (i <= outcome.failed) {
      outcome.failed = i;
      outcome.error = std::current_exception();
    }
    stop.store(true, std::memory_order_relaxed);
  };
  auto run = [&] {
    try {
      Factorizer factorizer(field);
      watch(factorizer, &cancel, nullptr);
      for (;;) {
        if (stop.load(std::memory_order_relaxed) || cancel.load(std::memory_order_relaxed)) return;
        const std::size_t i = next.fetch_add(1, std::memory_order_relaxed);
        if (i >= items.size() || !feed.wait_for(i)) return;
        try {
          const BatchItem& item = items[i];
          if (item.is_text) {
            factorizer.factor(factorizer.parse(item.text), results[i]);
          } else {
            factorizer.factor(item.coefficients, results[i]);
          }
        } catch (...) {
          fail(i);
        }
      }
    } catch (...) {  // no Factorizer to be had
      fail(0);
    }
  };
  // At least 1, so that n - 1 cannot wrap; 8 threads for 3 items give 3.
  const unsigned n = static_cast<unsigned>(std::max<std::size_t>(1, std::min<std::size_t>(threads, items.size())));
  std::vector<std::thread> helpers;
  helpers.reserve(n - 1);
  try {
    for (unsigned t = 1; t < n; ++t) helpers.emplace_back(run);
  } catch (const std::system_error&) {
    // no more threads to be had: the ones started share the items
  }
  run();
  for (std::thread& h : helpers) h.join();
  return outcome;
}

}  // namespace kelbo

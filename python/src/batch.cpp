#include "batch.hpp"

#include <algorithm>
#include <mutex>
#include <system_error>
#include <thread>

#include "watched_call.hpp"

namespace kelbo {

BatchOutcome factor_batch(const PrimeField& field, const std::vector<BatchItem>& items,
                          std::vector<Factorization>& results, unsigned threads, const std::atomic<bool>& cancel) {
  results.resize(items.size());
  std::atomic<std::size_t> next{0};
  std::atomic<bool> stop{false};
  std::mutex mutex;
  BatchOutcome outcome{items.size(), nullptr};
  auto run = [&] {
    try {
      Factorizer factorizer(field);
      watch(factorizer, &cancel, nullptr);
      for (;;) {
        if (stop.load(std::memory_order_relaxed) || cancel.load(std::memory_order_relaxed)) return;
        const std::size_t i = next.fetch_add(1, std::memory_order_relaxed);
        if (i >= items.size()) return;
        try {
          const BatchItem& item = items[i];
          if (item.is_text) {
            factorizer.factor(factorizer.parse(item.text), results[i]);
          } else {
            factorizer.factor(item.coefficients, results[i]);
          }
        } catch (...) {
          std::lock_guard<std::mutex> lock(mutex);
          if (i < outcome.failed) {
            outcome.failed = i;
            outcome.error = std::current_exception();
          }
          stop.store(true, std::memory_order_relaxed);
        }
      }
    } catch (...) {  // the Factorizer itself could not be made
      std::lock_guard<std::mutex> lock(mutex);
      if (!outcome.error) {
        outcome.failed = 0;
        outcome.error = std::current_exception();
      }
      stop.store(true, std::memory_order_relaxed);
    }
  };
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

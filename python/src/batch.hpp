// A batch of polynomials over one field factored on several threads, each
// with a Factorizer of its own; results by index, so in input order whatever
// the thread count. The items may still be arriving while the threads work
// (an ItemFeed), so that reading them from the interpreter overlaps the
// factoring. Knows nothing of Python (ThreadSanitizer runs it in a plain
// test).
#pragma once
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <mutex>
#include <string>
#include <vector>

#include "kelbo/kelbo.hpp"

namespace kelbo {

// A polynomial as coefficients, or as a text in the program's syntax.
struct BatchItem {
  std::vector<std::uint32_t> coefficients;
  std::string text;
  bool is_text = false;
};

// How many items of a batch are ready: a producer fills the items in order
// and publishes them; the factoring threads wait for the one they take.
class ItemFeed {
 public:
  explicit ItemFeed(std::size_t ready = 0) : ready_(ready) {}
  void publish(std::size_t ready);  // items below `ready` are filled
  void close();                     // nothing more is coming
  bool wait_for(std::size_t i);     // true once item i is filled, false if closed before

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::atomic<std::size_t> ready_;  // read without the lock when it suffices
  bool closed_ = false;
};

struct BatchOutcome {
  std::size_t failed = 0;    // the first item (in input order) that failed; the item count if none
  std::exception_ptr error;  // what it threw
};

// Factors items[i] into results[i] (both sized already, and left so) on
// `threads` threads, this one among them. Threads take the items in order;
// once one fails, the feed closes early or cancel is set, no further item is
// begun (a Factorizer stops the one under way at cancel).
BatchOutcome factor_batch(const PrimeField& field, const std::vector<BatchItem>& items, ItemFeed& feed,
                          std::vector<Factorization>& results, unsigned threads, const std::atomic<bool>& cancel);

}  // namespace kelbo

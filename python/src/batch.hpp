// A batch of polynomials over one field factored on several threads, each
// with a Factorizer of its own; results by index, so in input order whatever
// the thread count. Knows nothing of Python (ThreadSanitizer runs it in a
// plain test).
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <exception>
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

struct BatchOutcome {
  std::size_t failed = 0;      // the first item (in input order) that failed; the item count if none
  std::exception_ptr error;    // what it threw
};

// Threads take the items in order; once one fails, or cancel is set, no
// further item is begun (a Factorizer stops the one under way at cancel).
BatchOutcome factor_batch(const PrimeField& field, const std::vector<BatchItem>& items,
                          std::vector<Factorization>& results, unsigned threads, const std::atomic<bool>& cancel);

}  // namespace kelbo

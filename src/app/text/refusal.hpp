// The one shape of a refusal: why (a status every front end maps to its own
// form: the program prints the message, the C++ interface throws it, the C
// interface returns the status and keeps the message) and the message, the
// text the program prints on standard error, newline included.
#pragma once
#include <string>
#include <utility>

namespace kelbo {

// The same values as the C interface's KELBO_* statuses.
enum class Refused : int {
  none = 0,
  field_unreadable = 1,  // the size text holds no number
  field_too_large = 2,   // 2^31 or more
  field_not_prime = 3,
  no_field = 4,          // a polynomial before any field
  syntax = 5,            // the polynomial text does not parse
  degree_too_large = 6,  // the degree's working memory would not fit, or the mode's limits
  out_of_memory = 7,
  invalid_argument = 8,  // a thread count out of range, a null pointer
  buffer_too_small = 9,
  internal = 10,
  cancelled = 11,  // the caller's cancel flag was set
  no_result = 12,  // (the C interface) a result whose last call failed
};

struct Refusal {
  Refused why = Refused::none;
  std::string message;

  Refusal() = default;
  Refusal(Refused w, std::string m) : why(w), message(std::move(m)) {}
  // True when something was refused.
  explicit operator bool() const { return why != Refused::none; }
};

}  // namespace kelbo

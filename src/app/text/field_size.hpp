// The size of a finite field as typed: a prime below 2^31, or the reason it
// is not one, with the message the program prints for it.
#pragma once
#include <cstdint>
#include <string>

namespace kelbo {

// The last few answers of the primality test, which streams of commands ask
// again and again for the same few sizes.
struct PrimeAnswers {
  static constexpr unsigned kept = 8;
  struct Answer {
    uint32_t n;
    bool prime;
  };
  Answer answers[kept] = {};  // n = 0 is not prime, so the empty slots hold true answers
  unsigned next = 0;
};

enum class FieldSizeStatus { ok, unreadable, too_large, not_prime };

struct FieldSize {
  FieldSizeStatus status = FieldSizeStatus::unreadable;
  uint32_t p = 0;       // the prime, when ok
  std::string message;  // what to say on standard error otherwise
};

// Reads the size text (a decimal number after blanks and one optional '+';
// what follows the digits is ignored) and checks it: below 2^31 and prime.
// `recent` (may be null) keeps answers of the primality test.
FieldSize read_field_size(const char* size_text, PrimeAnswers* recent);

}  // namespace kelbo

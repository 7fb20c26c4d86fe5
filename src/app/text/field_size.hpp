// The size of a finite field as typed: a prime below 2^31, or the refusal
// the program prints for it.
#pragma once
#include <cstdint>

#include "text/refusal.hpp"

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

// Whether n is prime.
bool is_prime_u32(uint32_t n);

// Reads the size text (a decimal number after blanks and one optional '+';
// what follows the digits is ignored) and checks it: below 2^31 and prime.
// p := the prime unless refused. `recent` (may be null) keeps answers of the
// primality test.
Refusal read_field_size(const char* size_text, PrimeAnswers* recent, uint32_t& p);

// The same check of a number, refused as the program refuses its digits: a
// negative one as no number (the program reads no sign but '+'), one beyond
// 32 bits as too large.
Refusal check_field_size(int64_t n, uint32_t& p);

}  // namespace kelbo

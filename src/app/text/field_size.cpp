#include "text/field_size.hpp"

#include <cstdio>

#include "text/messages.hpp"
#include "text/numbers.hpp"

namespace kelbo {
namespace {

uint32_t power_mod(uint64_t b, uint32_t e, uint32_t n) {
  uint64_t r = 1;
  for (b %= n; e; e >>= 1) {
    if (e & 1) r = r * b % n;
    b = b * b % n;
  }
  return static_cast<uint32_t>(r);
}

// n odd, n > 61: whether n passes the strong probable-prime test to base a.
bool strong_probable_prime(uint32_t n, uint32_t a) {
  uint32_t d = n - 1, s = 0;
  while (!(d & 1)) {
    d >>= 1;
    ++s;
  }
  uint64_t x = power_mod(a, d, n);
  if (x == 1 || x == n - 1) return true;
  for (uint32_t i = 1; i < s; ++i) {
    x = x * x % n;
    if (x == n - 1) return true;
  }
  return false;
}

}  // namespace

// Strong probable-prime tests to the bases 2, 7 and 61 decide primality for
// every n below 4759123141 (Jaeschke), so for every 32-bit n: about a hundred
// products where trial division takes up to 32768 divisions (the stream of
// ten fields that the peer benchmark runs spent 7 % of its time there).
bool is_prime_u32(uint32_t n) {
  if (n < 2) return false;
  for (uint32_t q : {2u, 3u, 5u, 7u, 11u, 13u, 17u, 19u, 23u, 29u, 31u, 37u, 41u, 43u, 47u, 53u, 59u, 61u}) {
    if (n % q == 0) return n == q;
  }
  if (n < 61 * 61) return true;
  return strong_probable_prime(n, 2) && strong_probable_prime(n, 7) && strong_probable_prime(n, 61);
}

namespace {

bool is_prime(PrimeAnswers* recent, uint32_t n) {
  if (!recent) return is_prime_u32(n);
  for (const PrimeAnswers::Answer& a : recent->answers) {
    if (a.n == n) return a.prime;
  }
  const bool prime = is_prime_u32(n);
  recent->answers[recent->next] = {n, prime};
  recent->next = (recent->next + 1) % PrimeAnswers::kept;
  return prime;
}

}  // namespace

Refusal read_field_size(const char* size_text, PrimeAnswers* recent, uint32_t& p) {
  uint32_t n = 0;
  NumberRead info;
  if (!parse_unsigned(size_text, n, &info)) return field_unreadable_refusal(size_text);
  if (info.overflow) {
    // Too many digits for 32 bits: the number as it would print, no leading zeros.
    const char* d = info.digits;
    while (*d == '0') ++d;
    return field_too_large_refusal(d, static_cast<std::size_t>(info.end - d));
  }
  if (n >= 2147483648u) return field_too_large_refusal(n);
  if (!is_prime(recent, n)) return field_not_prime_refusal(n);
  p = n;
  return {};
}

Refusal check_field_size(int64_t n, uint32_t& p) {
  if (n < 0 || n > 0xFFFFFFFFll) {
    // Said as the program says the same digits: a sign is no number, a
    // number beyond 32 bits is too large.
    char digits[24];
    const int len = std::snprintf(digits, sizeof digits, "%lld", static_cast<long long>(n));
    if (n < 0) return field_unreadable_refusal(digits);
    return field_too_large_refusal(digits, static_cast<std::size_t>(len));
  }
  const uint32_t v = static_cast<uint32_t>(n);
  if (v >= 2147483648u) return field_too_large_refusal(v);
  if (!is_prime(nullptr, v)) return field_not_prime_refusal(v);
  p = v;
  return {};
}

}  // namespace kelbo

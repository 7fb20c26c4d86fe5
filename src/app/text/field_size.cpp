#include "text/field_size.hpp"

#include <cstdio>

#include "text/messages.hpp"
#include "text/numbers.hpp"

namespace kelbo {
namespace {

bool is_prime_by_trial(uint32_t n) {
  if (n < 2) return false;
  if (n == 2) return true;
  if (n % 2 == 0) return false;
  for (uint32_t d = 3; static_cast<uint64_t>(d) * d <= n; d += 2) {
    if (n % d == 0) return false;
  }
  return true;
}

bool is_prime(PrimeAnswers* recent, uint32_t n) {
  if (!recent) return is_prime_by_trial(n);
  for (const PrimeAnswers::Answer& a : recent->answers) {
    if (a.n == n) return a.prime;
  }
  const bool prime = is_prime_by_trial(n);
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

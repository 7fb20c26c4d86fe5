/*
 * Turns a typed field size into a prime or a refusal with its message. The checks run from cheap
 * to costly: readable, within 32 bits, below 2^31, prime. Sizes refused early thus never reach the
 * trial division or take a slot among the kept answers. On every refusal p stays 0.
 */
#include "text/field_size.hpp"

#include "text/message.hpp"
#include "text/numbers.hpp"

namespace kelbo {
namespace {

bool is_prime_by_trial(uint32_t n) {
  if (n < 2) return false;
  if (n == 2) return true;
  if (n % 2 == 0) return false;
  // Odd divisors up to the square root suffice: 91 falls at d = 7. The 64-bit product cannot wrap
  // for any 32-bit n.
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
  // The slots are filled in a ring, so a ninth new size replaces the oldest answer; a hit does not
  // renew its slot.
  recent->answers[recent->next] = {n, prime};
  recent->next = (recent->next + 1) % PrimeAnswers::kept;
  return prime;
}

}  // namespace

FieldSize read_field_size(const char* size_text, PrimeAnswers* recent) {
  FieldSize r;
  uint32_t n = 0;
  NumberRead info;
  if (!parse_unsigned(size_text, n, &info)) {
    r.status = FieldSizeStatus::unreadable;
    append_format(r.message, "Error parsing size of finite field '%s'!\n", size_text);
    return r;
  }
  // n has been clamped to 4294967295 by now, so the message takes the digits from the text. The
  // loop over zeros must end, as an overflowing number has a nonzero digit.
  if (info.overflow) {
    // Too many digits for 32 bits: the number as it would print, no leading zeros.
    const char* d = info.digits;
    while (*d == '0') ++d;
    r.status = FieldSizeStatus::too_large;
    append_format(r.message, "Finite field with %.*s elements is too large!\n", static_cast<int>(info.end - d), d);
    return r;
  }
  // The bound is 2^31, so 2147483647 is the largest size that passes on to the prime test.
  if (n >= 2147483648u) {
    r.status = FieldSizeStatus::too_large;
    append_format(r.message, "Finite field with %u elements is too large!\n", n);
    return r;
  }
  if (!is_prime(recent, n)) {
    r.status = FieldSizeStatus::not_prime;
    append_format(r.message, "Unsupported nonprimal finite field size %u!\n", n);
    return r;
  }
  r.status = FieldSizeStatus::ok;
  r.p = n;
  return r;
}

}  // namespace kelbo

// The primality test of field sizes against trial division, the plain form
// it replaces: every n below 2^18, the 32-bit top, squares and products of
// primes near 2^16, strong pseudoprimes to small bases, and random 32-bit n.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>

#include "text/field_size.hpp"

namespace {

// n below 2 is not prime, 2 is, an even n above 2 is not, an odd n is prime
// when no odd d with d * d <= n divides it.
bool prime_by_trial(uint32_t n) {
  if (n < 2) return false;
  if (n == 2) return true;
  if (n % 2 == 0) return false;
  for (uint64_t d = 3; d * d <= n; d += 2)
    if (n % d == 0) return false;
  return true;
}

TEST(FieldSizePrimality, AgreesWithTrialDivision) {
  for (uint32_t n = 0; n < (1u << 18); ++n) ASSERT_EQ(kelbo::is_prime_u32(n), prime_by_trial(n)) << n;
  for (uint32_t n = 0xFFFFFFFFu; n > 0xFFFFFFFFu - 2000; --n) ASSERT_EQ(kelbo::is_prime_u32(n), prime_by_trial(n)) << n;
  for (uint32_t n = 2147483647u - 1000; n <= 2147483649u; ++n) ASSERT_EQ(kelbo::is_prime_u32(n), prime_by_trial(n)) << n;
  // Strong pseudoprimes to bases 2, 3, 5, 7 and 2, 7, 61 near their limits,
  // Carmichael numbers, squares and products of two primes near 2^16.
  for (uint32_t n : {2047u, 1373653u, 25326001u, 3215031751u, 4294967291u, 561u, 41041u, 825265u, 321197185u,
                     65521u * 65521u, 65519u * 65521u, 65537u * 65521u, 4096u * 1048573u, 3u * 1431655777u})
    EXPECT_EQ(kelbo::is_prime_u32(n), prime_by_trial(n)) << n;
  std::mt19937 rng(2027);
  for (int i = 0; i < 20000; ++i) {
    const uint32_t n = static_cast<uint32_t>(rng()) | 1u;
    ASSERT_EQ(kelbo::is_prime_u32(n), prime_by_trial(n)) << n;
  }
}

}  // namespace

// Arithmetic in a prime field GF(p), p < 2^31. A Field is a small value that
// the engine owns; every operation takes it first. Elements are residues in
// [0, p); every operation takes reduced inputs and gives a reduced result.
#pragma once
#include <cstdint>

namespace kelbo {

// The prime, a reciprocal of it, floor((2^64 - 1) / p), that turns a remainder
// into two multiplications, 2^32 mod p, which folds the high halves of a
// split sum, and 1 / p in a double, which estimates the quotients of sums
// below 2^52 in vector lanes.
struct Field {
  uint32_t p = 0;
  uint64_t reciprocal = 0;
  uint64_t two32 = 0;
  double inverse = 0;
};

// The field of the prime p (2 <= p < 2^31).
Field field_make(uint32_t p);

// x mod p for any 64-bit x, the same value as x % p. With r = floor((2^64 - 1) / p)
// the estimate floor(x r / 2^64) falls short of x / p by at most x / 2^64 < 1,
// so it is at most one below the true quotient and one conditional
// subtraction finishes it.
inline uint32_t field_reduce(const Field& F, uint64_t x) {
  const uint64_t q = static_cast<uint64_t>((static_cast<unsigned __int128>(x) * F.reciprocal) >> 64);
  uint64_t r = x - q * F.p;
  if (r >= F.p) r -= F.p;
  return static_cast<uint32_t>(r);
}

// (a + b) mod p; the sum of two residues never wraps 32 bits.
inline uint32_t field_add(const Field& F, uint32_t a, uint32_t b) {
  uint32_t s = a + b;
  if (s >= F.p) s -= F.p;
  return s;
}

// (a - b) mod p; adding p first keeps the intermediate value positive.
inline uint32_t field_sub(const Field& F, uint32_t a, uint32_t b) {
  uint32_t t = a + F.p - b;
  if (t >= F.p) t -= F.p;
  return t;
}

// a * b mod p from the full 64-bit product.
inline uint32_t field_mul(const Field& F, uint32_t a, uint32_t b) {
  return field_reduce(F, static_cast<uint64_t>(a) * b);
}

// a^(p-2) mod p: the inverse of a nonzero a, 0 for a = 0, and 1 whenever
// p = 2.
uint32_t field_inv(const Field& F, uint32_t a);

// The smallest i >= 1 with i^2 >= n, capped at 65536 (which is exact for every n
// above 65535^2).
uint32_t ceil_sqrt(uint32_t n);

}  // namespace kelbo

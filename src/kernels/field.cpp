#include "kernels/field.hpp"

namespace kelbo {

Field field_make(uint32_t p) {
  Field F;
  F.p = p;
  F.reciprocal = ~uint64_t{0} / p;
  F.two32 = (uint64_t{1} << 32) % p;
  F.inverse = 1.0 / p;
  return F;
}

uint32_t field_inv(const Field& F, uint32_t a) {
  if (F.p == 2) return 1;
  if (a == 0) return 0;  // what a^(p-2) gives
  if (a == 1) return 1;  // the leading coefficient of every monic divisor
  // Extended Euclid on (p, a): the same value as a^(p-2), in a fraction of
  // the time of the powering.
  int64_t t = 0, next_t = 1;
  uint32_t r = F.p, next_r = a;
  while (next_r != 0) {
    const uint32_t q = r / next_r;
    const int64_t u = t - static_cast<int64_t>(q) * next_t;
    t = next_t;
    next_t = u;
    const uint32_t v = r - q * next_r;
    r = next_r;
    next_r = v;
  }
  return static_cast<uint32_t>(t < 0 ? t + F.p : t);
}

uint32_t ceil_sqrt(uint32_t n) {
  uint32_t i = 1;
  while (static_cast<uint64_t>(i) * i < n && i <= 65535) ++i;
  return i;
}

}  // namespace kelbo

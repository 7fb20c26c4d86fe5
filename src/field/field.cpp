/*
 * Prepares the constants of a prime field, inverts by Fermat's power a^(p - 2), and finds ceiling
 * square roots by counting up.
 */
#include "field/field.hpp"

namespace kelbo {

Field field_make(uint32_t p) {
  Field F;
  F.p = p;
  F.reciprocal = ~uint64_t{0} / p;
  F.two32 = (uint64_t{1} << 32) % p;
  return F;
}

uint32_t field_inv(const Field& F, uint32_t a) {
  if (F.p == 2) return 1;
  uint32_t e = F.p - 2;
  uint32_t r = (e & 1) ? a : 1;
  uint32_t b = a;
  // For p = 5, e goes 3, 1, 0 and r goes a, a^3.
  for (;;) {
    e >>= 1;
    if (e == 0) break;
    b = field_mul(F, b, b);
    if (e & 1) r = field_mul(F, r, b);
  }
  return r;
}

uint32_t ceil_sqrt(uint32_t n) {
  uint32_t i = 1;
  while (static_cast<uint64_t>(i) * i < n && i <= 65535) ++i;
  return i;
}

}  // namespace kelbo

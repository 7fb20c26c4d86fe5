#include "field/field.hpp"

namespace kelbo {

uint32_t field_prime = 0;
uint64_t field_reciprocal = 0;
uint64_t field_two32 = 0;

void field_set_prime(uint32_t p) {
  field_prime = p;
  field_reciprocal = ~uint64_t{0} / p;
  field_two32 = (uint64_t{1} << 32) % p;
}

uint32_t field_inv(uint32_t a) {
  if (field_prime == 2) return 1;
  uint32_t e = field_prime - 2;
  uint32_t r = (e & 1) ? a : 1;
  uint32_t b = a;
  for (;;) {
    e >>= 1;
    if (e == 0) break;
    b = field_mul(b, b);
    if (e & 1) r = field_mul(r, b);
  }
  return r;
}

uint32_t ceil_sqrt(uint32_t n) {
  uint32_t i = 1;
  while (static_cast<uint64_t>(i) * i < n && i <= 65535) ++i;
  return i;
}

}  // namespace kelbo

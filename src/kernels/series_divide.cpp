#include "kernels/series_divide.hpp"

namespace kelbo {

void series_divide(const Field& F, uint32_t* out, const uint32_t* num, uint32_t lnum, const uint32_t* r, uint32_t lr,
                   uint32_t count) {
  const uint32_t inv0 = field_inv(F, r[0]);
  // Sums of up to lr - 1 products stay below 2^64 unless p is large; then
  // their low and high halves are summed apart.
  const uint64_t top = static_cast<uint64_t>(F.p - 1) * (F.p - 1);
  const bool wide = top != 0 && lr > ~uint64_t{0} / top;
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t terms = i < lr - 1 ? i : lr - 1;  // r_1 .. r_terms meet out_(i-1) .. out_(i-terms)
    uint32_t s;
    if (wide) {
      // Four products below (p - 1)^2 stay below 2^64: split once for four.
      uint64_t lo = 0, hi = 0;
      uint32_t j = 1;
      for (; j + 3 <= terms; j += 4) {
        const uint64_t t = static_cast<uint64_t>(r[j]) * out[i - j] + static_cast<uint64_t>(r[j + 1]) * out[i - j - 1] +
                           static_cast<uint64_t>(r[j + 2]) * out[i - j - 2] +
                           static_cast<uint64_t>(r[j + 3]) * out[i - j - 3];
        lo += static_cast<uint32_t>(t);
        hi += t >> 32;
      }
      for (; j <= terms; ++j) {
        const uint64_t t = static_cast<uint64_t>(r[j]) * out[i - j];
        lo += static_cast<uint32_t>(t);
        hi += t >> 32;
      }
      s = field_reduce(F, field_reduce(F, hi) * F.two32 + field_reduce(F, lo));
    } else {
      uint64_t sum = 0;
      for (uint32_t j = 1; j <= terms; ++j) sum += static_cast<uint64_t>(r[j]) * out[i - j];
      s = field_reduce(F, sum);
    }
    const uint32_t t = field_sub(F, i < lnum ? num[i] : 0, s);
    out[i] = inv0 == 1 ? t : field_mul(F, t, inv0);
  }
}

}  // namespace kelbo

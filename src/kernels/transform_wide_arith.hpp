// Word arithmetic modulo a wide transform prime q < 2^50 in 64-bit words,
// with the lazy ranges of transform_arith.hpp: overloads of its functions for
// uint64_t, so that a kernel written once serves both widths. Products are
// those of 52-bit multiply-adds (the low or high 52 bits of a product of two
// 52-bit words), which the AVX-512 IFMA kernels repeat lane by lane: words
// stay below 4q < 2^52.
#pragma once
#include <cstdint>

#include "kernels/transform_arith.hpp"

namespace kelbo {

inline constexpr uint64_t tf_low52 = (uint64_t{1} << 52) - 1;

// The low and the high 52 bits of x y for x, y < 2^52.
inline uint64_t tf_mul_lo52(uint64_t x, uint64_t y) { return (x * y) & tf_low52; }
inline uint64_t tf_mul_hi52(uint64_t x, uint64_t y) {
  return static_cast<uint64_t>((static_cast<unsigned __int128>(x) * y) >> 52);
}

inline uint64_t tf_fold(uint64_t x, uint64_t m) { return x >= m ? x - m : x; }

// floor(w 2^52 / m) for w < m < 2^52.
inline uint64_t tf_shoup_companion(uint64_t w, uint64_t m) {
  return static_cast<uint64_t>((static_cast<unsigned __int128>(w) << 52) / m);
}

// x w mod m in [0, 2m) for x < 2^52, w < m < 2^51 and ws its companion: the
// estimated quotient floor(x ws / 2^52) is at most one short, so the low 52
// bits of x w - qhat m are the value.
inline uint64_t tf_shoup(uint64_t x, uint64_t w, uint64_t ws, uint64_t m) {
  const uint64_t qhat = tf_mul_hi52(x, ws);
  return (tf_mul_lo52(x, w) - tf_mul_lo52(qhat, m)) & tf_low52;
}

// x y 2^-52 mod q in (0, 2q) for x, y < 2q (Montgomery's reduction, qi = q^-1
// mod 2^52): with m = lo52(x y) qi, x y - m q is a multiple of 2^52 whose
// quotient hi52(x y) - hi52(m q) lies in (-q, q).
inline uint64_t tf_mont(uint64_t x, uint64_t y, uint64_t q, uint64_t qi) {
  const uint64_t m = tf_mul_lo52(tf_mul_lo52(x, y), qi);
  return tf_mul_hi52(x, y) + q - tf_mul_hi52(m, q);
}

inline uint64_t tf_mul_mod(uint64_t a, uint64_t b, uint64_t m) {
  return static_cast<uint64_t>(static_cast<unsigned __int128>(a) * b % m);
}

inline uint64_t tf_pow_mod(uint64_t b, uint64_t e, uint64_t m) {
  uint64_t r = 1 % m;
  for (; e; e >>= 1) {
    if (e & 1) r = tf_mul_mod(r, b, m);
    b = tf_mul_mod(b, b, m);
  }
  return r;
}

// The butterflies and the three-point transform of transform_arith.hpp.
inline void tf_ct(uint64_t& X, uint64_t& Y, uint64_t s, uint64_t ss, uint64_t q) {
  const uint64_t x = tf_fold(X, 2 * q), t = tf_shoup(Y, s, ss, q);
  X = x + t;
  Y = x - t + 2 * q;
}
inline void tf_ct_unit(uint64_t& X, uint64_t& Y, uint64_t q) {
  const uint64_t x = tf_fold(X, 2 * q), t = tf_fold(Y, 2 * q);
  X = x + t;
  Y = x - t + 2 * q;
}
inline void tf_gs(uint64_t& A, uint64_t& B, uint64_t s, uint64_t ss, uint64_t q) {
  const uint64_t a = A, b = B;
  A = tf_fold(a + b, 2 * q);
  B = tf_shoup(a - b + 2 * q, s, ss, q);
}
inline void tf_gs_unit(uint64_t& A, uint64_t& B, uint64_t q) {
  const uint64_t a = A, b = B;
  A = tf_fold(a + b, 2 * q);
  B = tf_fold(a - b + 2 * q, 2 * q);
}
inline void tf_radix3(uint64_t& x0, uint64_t& x1, uint64_t& x2, uint64_t om, uint64_t oms, uint64_t q) {
  const uint64_t a = x0, b = x1, c = x2;
  const uint64_t m = tf_shoup(b - c + 2 * q, om, oms, q);
  x0 = a + tf_fold(b + c, 2 * q);
  x1 = tf_fold(a - c + 2 * q, 2 * q) + m;
  x2 = tf_fold(a - b + 2 * q, 2 * q) + 2 * q - m;
}

}  // namespace kelbo

// Word arithmetic modulo a transform prime q < 2^30 with lazy ranges, and the
// butterflies built from it. The AVX2 kernels repeat exactly these steps lane
// by lane, so both give the same words, representatives included.
#pragma once
#include <cstdint>

namespace kelbo {

// x - m when x >= m: a value below 2m comes back below m.
inline uint32_t tf_fold(uint32_t x, uint32_t m) { return x >= m ? x - m : x; }

// floor(w 2^32 / m) for w < m: the companion of a fixed multiplier w.
inline uint32_t tf_shoup_companion(uint32_t w, uint32_t m) {
  return static_cast<uint32_t>((static_cast<uint64_t>(w) << 32) / m);
}

// x w mod m in [0, 2m) for any 32-bit x, w < m < 2^31 and ws its companion:
// the estimated quotient floor(x ws / 2^32) is at most one short.
inline uint32_t tf_shoup(uint32_t x, uint32_t w, uint32_t ws, uint32_t m) {
  const uint32_t qhat = static_cast<uint32_t>((static_cast<uint64_t>(x) * ws) >> 32);
  return x * w - qhat * m;
}

// x y 2^-32 mod q in (0, 2q) for x, y < 2q (Montgomery's reduction, qi = q^-1
// mod 2^32): x y - m q is a multiple of 2^32 in (-q 2^32, q 2^32).
inline uint32_t tf_mont(uint32_t x, uint32_t y, uint32_t q, uint32_t qi) {
  const uint64_t xy = static_cast<uint64_t>(x) * y;
  const uint32_t m = static_cast<uint32_t>(xy) * qi;
  const uint64_t mq = static_cast<uint64_t>(m) * q;
  return static_cast<uint32_t>(xy >> 32) - static_cast<uint32_t>(mq >> 32) + q;
}

// a b mod m, for the set-up.
inline uint32_t tf_mul_mod(uint32_t a, uint32_t b, uint32_t m) {
  return static_cast<uint32_t>(static_cast<uint64_t>(a) * b % m);
}

inline uint32_t tf_pow_mod(uint32_t b, uint64_t e, uint32_t m) {
  uint32_t r = 1 % m;
  for (; e; e >>= 1) {
    if (e & 1) r = tf_mul_mod(r, b, m);
    b = tf_mul_mod(b, b, m);
  }
  return r;
}

// Forward (Cooley-Tukey) butterfly of a block split by s: X, Y < 4q become
// X + s Y and X - s Y + 2q, both below 4q. The unit form (s = 1) folds Y
// instead of multiplying.
inline void tf_ct(uint32_t& X, uint32_t& Y, uint32_t s, uint32_t ss, uint32_t q) {
  const uint32_t x = tf_fold(X, 2 * q), t = tf_shoup(Y, s, ss, q);
  X = x + t;
  Y = x - t + 2 * q;
}
inline void tf_ct_unit(uint32_t& X, uint32_t& Y, uint32_t q) {
  const uint32_t x = tf_fold(X, 2 * q), t = tf_fold(Y, 2 * q);
  X = x + t;
  Y = x - t + 2 * q;
}

// Inverse (Gentleman-Sande) butterfly with the inverse twiddle s: A, B < 2q
// become A + B and (A - B) s, both below 2q (twice the split halves).
inline void tf_gs(uint32_t& A, uint32_t& B, uint32_t s, uint32_t ss, uint32_t q) {
  const uint32_t a = A, b = B;
  A = tf_fold(a + b, 2 * q);
  B = tf_shoup(a - b + 2 * q, s, ss, q);
}
inline void tf_gs_unit(uint32_t& A, uint32_t& B, uint32_t q) {
  const uint32_t a = A, b = B;
  A = tf_fold(a + b, 2 * q);
  B = tf_fold(a - b + 2 * q, 2 * q);
}

// The three-point transform with cube root om (omega forward, omega^-1
// inverse): x0 + x1 + x2, x0 + om x1 + om^2 x2, x0 + om^2 x1 + om x2, from
// om^2 = -1 - om with one product m = om (x1 - x2). Inputs below 2q, outputs
// below 4q.
inline void tf_radix3(uint32_t& x0, uint32_t& x1, uint32_t& x2, uint32_t om, uint32_t oms, uint32_t q) {
  const uint32_t a = x0, b = x1, c = x2;
  const uint32_t m = tf_shoup(b - c + 2 * q, om, oms, q);
  x0 = a + tf_fold(b + c, 2 * q);
  x1 = tf_fold(a - c + 2 * q, 2 * q) + m;
  x2 = tf_fold(a - b + 2 * q, 2 * q) + 2 * q - m;
}

}  // namespace kelbo

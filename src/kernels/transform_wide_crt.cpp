// Garner's recombination of the residues of a wide set into the coefficient
// mod p, portable form. With u_j = N R_j c mod q_j (c the true coefficient,
// q1 the wide prime, q2 and q3 narrow):
//   x1 = u1 c1                                      mod q1, c1 = (N R_1)^-1
//   t2 = u2 c2 - x1 q1^-1                           mod q2, c2 = (N R_2)^-1 q1^-1
//   t3 = u3 c3 - x1 (q1 q2)^-1 - t2 q2^-1           mod q3, c3 = (N R_3)^-1 (q1 q2)^-1
// and c = x1 + q1 t2 + q1 q2 t3 exactly, reduced mod p term by term. Every
// product is a 52-bit Shoup product (transform_wide_arith.hpp), modulo a
// narrow prime or p as well: every operand is below 2^52.

#include "kernels/transform_kernels.hpp"
#include "kernels/transform_wide_arith.hpp"

namespace kelbo {

TfWideCrtScale tf_wide_crt_scale(const TransformSet& set, uint32_t k, uint64_t N) {
  const uint32_t family = N % 3 == 0 ? 1 : 0;
  uint64_t m = family ? N / 3 : N;
  uint32_t t = 0;
  for (; m > 1; m /= 2) ++t;
  TfWideCrtScale s{};
  for (uint32_t j = 0; j < k; ++j) s.c[j] = set.wide_crt_scale[family][t][j];
  return s;
}

// Every step a 52-bit Shoup product or a sum of such products, each below
// twice its modulus, folded once at the end: the residues are
//   x1 = u1 c1                                    (mod q1, below q1)
//   t2 = u2 c2 + x1 (-q1^-1)                      (mod q2, below q2)
//   t3 = u3 c3 + x1 (-(q1 q2)^-1) + t2 (-q2^-1)   (mod q3, below q3)
//   c  = x1 + t2 (q1 mod p) + t3 (q1 q2 mod p)    (mod p, below p).
namespace {

// acc + x w mod m, up to acc + 2m, for acc + 2m < 2^52 (the low 52 bits of
// acc + x w - qhat m).
inline uint64_t add_times(uint64_t acc, uint64_t x, const WideConstant& c, uint64_t m) {
  return (acc + tf_shoup(x, c.w, c.ws, m)) & tf_low52;
}

}  // namespace

void tf_wide_crt_portable(const TransformSet& set, uint32_t k, uint64_t N, const uint64_t* u1, const uint32_t* u2,
                          const uint32_t* u3, uint32_t* z, uint64_t lo, uint64_t hi) {
  const TfWideCrtScale s = tf_wide_crt_scale(set, k, N);
  const uint64_t p = set.p, q1 = set.wide.q, q2 = set.prime[0].q, q3 = set.prime[1].q;
  for (uint64_t i = lo; i < hi; ++i) {
    const uint64_t x1 = tf_fold(add_times(0, u1[i], s.c[0], q1), q1);
    uint64_t c = add_times(0, x1, set.wide_one_mod_p, p);  // below 2p
    if (k >= 2) {
      const uint64_t t2 = tf_fold(tf_fold(add_times(add_times(0, u2[i], s.c[1], q2), x1, set.wide_q1_inv_q2, q2), 2 * q2), q2);
      c = add_times(c, t2, set.wide_q1_mod_p, p);  // below 4p
      if (k == 3) {
        uint64_t t3 = add_times(add_times(add_times(0, u3[i], s.c[2], q3), x1, set.wide_q12_inv_q3, q3), t2,
                                set.wide_q2_inv_q3, q3);  // below 6 q3
        t3 = tf_fold(tf_fold(tf_fold(t3, 4 * q3), 2 * q3), q3);
        c = tf_fold(add_times(c, t3, set.wide_q12_mod_p, p), 4 * p);  // below 6p, then 4p
      }
      c = tf_fold(c, 2 * p);
    }
    z[i - lo] = static_cast<uint32_t>(tf_fold(c, p));
  }
}

}  // namespace kelbo

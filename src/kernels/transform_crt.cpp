// Garner's recombination of one to three residues into the coefficient mod p,
// portable form. With u_j = N R_j c mod q_j (c the true coefficient):
//   x1 = u1 c1                                      mod q1, c1 = (N R_1)^-1
//   t2 = u2 c2 - x1 q1^-1                           mod q2, c2 = (N R_2)^-1 q1^-1
//   t3 = u3 c3 - x1 (q1 q2)^-1 - t2 q2^-1           mod q3, c3 = (N R_3)^-1 (q1 q2)^-1
// and c = x1 + q1 t2 + q1 q2 t3 exactly, reduced mod p term by term.
#include "kernels/transform_arith.hpp"
#include "kernels/transform_kernels.hpp"

namespace kelbo {

TfCrtScale tf_crt_scale(const TransformSet& set, uint32_t k, uint64_t N) {
  const uint32_t family = N % 3 == 0 ? 1 : 0;
  uint64_t m = family ? N / 3 : N;
  uint32_t t = 0;
  for (; m > 1; m /= 2) ++t;
  TfCrtScale s{};
  for (uint32_t j = 0; j < k; ++j) {
    s.c[j] = set.crt_scale[family][t][j];
    s.cs[j] = set.crt_scale_shoup[family][t][j];
  }
  return s;
}

void tf_crt_portable(const TransformSet& set, uint32_t k, uint64_t N, const uint32_t* u, uint32_t* z, uint64_t lo,
                     uint64_t hi) {
  const TfCrtScale s = tf_crt_scale(set, k, N);
  const uint32_t p = set.p;
  const uint32_t q1 = set.prime[0].q, q2 = set.prime[1].q, q3 = set.prime[2].q;
  for (uint64_t i = lo; i < hi; ++i) {
    const uint32_t x1 = tf_fold(tf_shoup(u[i], s.c[0], s.cs[0], q1), q1);
    uint32_t c = tf_fold(tf_shoup(x1, 1, set.one_shoup, p), p);
    if (k == 1) {
      z[i - lo] = c;
      continue;
    }
    const uint32_t a2 = tf_shoup(u[N + i], s.c[1], s.cs[1], q2);
    const uint32_t b2 = tf_shoup(x1, set.q1_inv_q2, set.q1_inv_q2_shoup, q2);
    const uint32_t t2 = tf_fold(tf_fold(a2 + 2 * q2 - b2, 2 * q2), q2);
    c = tf_fold(c + tf_fold(tf_shoup(t2, set.q1_mod_p, set.q1_mod_p_shoup, p), p), p);
    if (k == 2) {
      z[i - lo] = c;
      continue;
    }
    const uint32_t a3 = tf_shoup(u[2 * N + i], s.c[2], s.cs[2], q3);
    const uint32_t b3 = tf_fold(tf_shoup(x1, set.q12_inv_q3, set.q12_inv_q3_shoup, q3) +
                                    tf_shoup(t2, set.q2_inv_q3, set.q2_inv_q3_shoup, q3),
                                2 * q3);
    const uint32_t t3 = tf_fold(tf_fold(a3 + 2 * q3 - b3, 2 * q3), q3);
    z[i - lo] = tf_fold(c + tf_fold(tf_shoup(t3, set.q12_mod_p, set.q12_mod_p_shoup, p), p), p);
  }
}

}  // namespace kelbo

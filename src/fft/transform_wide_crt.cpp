// Garner's recombination of one or two wide residues into the coefficient mod
// p, portable form. With u_j = N R_j c mod q_j (c the true coefficient):
//   x1 = u1 c1                  mod q1, c1 = (N R_1)^-1
//   t2 = u2 c2 - x1 q1^-1       mod q2, c2 = (N R_2)^-1 q1^-1
// and c = x1 + q1 t2 exactly, reduced mod p term by term. Every product is a
// 52-bit Shoup product (transform_wide_arith.hpp), mod p as well: x1 and t2
// are below 2^50.
#include "fft/transform_kernels.hpp"
#include "fft/transform_wide_arith.hpp"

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

void tf_wide_crt_portable(const TransformSet& set, uint32_t k, uint64_t N, const uint64_t* u, uint32_t* z,
                          uint64_t lo, uint64_t hi) {
  const TfWideCrtScale s = tf_wide_crt_scale(set, k, N);
  const uint64_t p = set.p;
  const uint64_t q1 = set.wide[0].q, q2 = set.wide[1].q;
  const WideConstant one = set.wide_one_mod_p, e1 = set.wide_q1_mod_p, d21 = set.wide_q1_inv_q2;
  for (uint64_t i = lo; i < hi; ++i) {
    const uint64_t x1 = tf_fold(tf_shoup(u[i], s.c[0].w, s.c[0].ws, q1), q1);
    uint64_t c = tf_fold(tf_shoup(x1, one.w, one.ws, p), p);
    if (k == 2) {
      const uint64_t a2 = tf_shoup(u[N + i], s.c[1].w, s.c[1].ws, q2);
      const uint64_t b2 = tf_shoup(x1, d21.w, d21.ws, q2);
      const uint64_t t2 = tf_fold(tf_fold(a2 + 2 * q2 - b2, 2 * q2), q2);
      c = tf_fold(c + tf_fold(tf_shoup(t2, e1.w, e1.ws, p), p), p);
    }
    z[i - lo] = static_cast<uint32_t>(c);
  }
}

}  // namespace kelbo

// Building a transform set: each prime's constants and twiddle tables, and
// Garner's constants for the field.
#include "kernels/transform_set.hpp"

#include "kernels/transform_arith.hpp"

namespace kelbo {
namespace {

// The largest power of two <= n (n >= 1).
uint64_t floor_pow2(uint64_t n) {
  uint64_t r = 1;
  while (2 * r <= n) r *= 2;
  return r;
}

uint64_t pow2_cover(uint64_t max_len) {
  if (max_len == 0) return 0;
  const uint64_t r = floor_pow2(max_len);
  return r > (uint64_t{1} << transform_max_log) ? uint64_t{1} << transform_max_log : r;
}

uint64_t three_cover(uint64_t max_len) { return max_len < 3 ? 0 : floor_pow2(max_len / 3); }

// x^-1 mod 2^32 for odd x by Newton's iteration (each step doubles the
// correct low bits, starting from 3 bits).
uint32_t inverse_mod_2_32(uint32_t x) {
  uint32_t y = x;
  for (int i = 0; i < 5; ++i) y *= 2 - x * y;
  return y;
}

uint32_t inverse_mod(uint32_t a, uint32_t q) { return tf_pow_mod(a % q, q - 2, q); }

// dest[i] = c * src[i] mod q and its companion, for i < n.
void scaled_table(uint32_t* dest, uint32_t* dest_shoup, const uint32_t* src, uint64_t n, uint32_t c, uint32_t q) {
  for (uint64_t i = 0; i < n; ++i) {
    dest[i] = tf_mul_mod(c, src[i], q);
    dest_shoup[i] = tf_shoup_companion(dest[i], q);
  }
}

// Fills the tables of family f (cube-root factor rho_f(t + 1) = omega^(f 2^(t + 1))
// at level t) for blocks up to `len` from e, where e[i] = w^bitrev_t(i) for
// every level t (its prefixes are the lower levels), and e_inv the inverses.
void family_tables(uint32_t* fwd, uint32_t* fwd_s, uint32_t* inv, uint32_t* inv_s, uint64_t len, uint32_t f,
                   const uint32_t* e, const uint32_t* e_inv, uint32_t omega, uint32_t q) {
  if (len > 0) {
    fwd[0] = inv[0] = 1;  // index 0 is no level
    fwd_s[0] = inv_s[0] = tf_shoup_companion(1, q);
  }
  for (uint64_t t = 0; (uint64_t{2} << t) <= len; ++t) {
    const uint32_t rho = tf_pow_mod(omega, f * ((uint64_t{2} << t) % 3), q);
    const uint32_t rho_inv = tf_pow_mod(omega, 3 - f * ((uint64_t{2} << t) % 3) % 3, q);
    const uint64_t at = uint64_t{1} << t;
    scaled_table(fwd + at, fwd_s + at, e, at, rho, q);
    scaled_table(inv + at, inv_s + at, e_inv, at, rho_inv, q);
  }
}

}  // namespace

uint64_t transform_length(uint64_t len) {
  if (len <= 1) return 1;
  if (len > transform_max_length) return 0;
  uint64_t p = 1;
  while (p < len) p *= 2;
  if (p >= 4 && p / 4 * 3 >= len) return p / 4 * 3;
  if (p > (uint64_t{1} << transform_max_log)) return transform_max_length;  // 2^23 is not admissible
  return p;
}

namespace {
uint32_t fewest_exact_primes(uint32_t p, uint64_t len) {
  const unsigned __int128 pm = p - 1;
  const unsigned __int128 top = pm * pm * len;
  unsigned __int128 Q = 1;
  for (uint32_t k = 1; k <= transform_prime_count; ++k) {
    Q *= transform_primes[k - 1];
    if (top < Q) return k;
  }
  return transform_prime_count;
}
}  // namespace

uint32_t transform_primes_needed(uint32_t p, uint64_t max_len) { return fewest_exact_primes(p, max_len); }

uint64_t transform_set_words(uint64_t max_len, uint32_t primes) {
  return uint64_t{primes} * (4 * pow2_cover(max_len) + 8 * three_cover(max_len));
}

void transform_set_build(TransformSet& set, uint32_t p, uint64_t max_len, uint32_t* storage, uint32_t primes) {
  set = TransformSet{};
  set.p = p;
  set.max_len = max_len;
  set.pow2_len = pow2_cover(max_len);
  set.three_len = three_cover(max_len);
  set.prime_count = primes;
  const uint64_t P2 = set.pow2_len, M3 = set.three_len;
  uint32_t* next = storage;
  auto take = [&next](uint64_t n) {
    uint32_t* r = next;
    next += n;
    return r;
  };
  for (uint32_t k = 0; k < transform_prime_count; ++k) {
    TransformPrime& P = set.prime[k];
    const uint32_t q = transform_primes[k];
    const uint32_t h = transform_roots[k];  // order 3 * 2^22
    P.q = q;
    P.q_inverse = inverse_mod_2_32(q);
    P.r = static_cast<uint32_t>((uint64_t{1} << 32) % q);
    P.r_shoup = tf_shoup_companion(P.r, q);
    P.omega = tf_pow_mod(h, uint64_t{1} << transform_max_log, q);
    P.omega_shoup = tf_shoup_companion(P.omega, q);
    P.omega_inverse = tf_mul_mod(P.omega, P.omega, q);
    P.omega_inverse_shoup = tf_shoup_companion(P.omega_inverse, q);
    if (k >= set.prime_count) continue;
    uint32_t* fwd[3];
    uint32_t* fwd_s[3];
    uint32_t* inv[3];
    uint32_t* inv_s[3];
    for (uint32_t f = 0; f < 3; ++f) {
      const uint64_t n = f == 0 ? P2 : M3;
      fwd[f] = take(n);
      fwd_s[f] = take(n);
      inv[f] = take(n);
      inv_s[f] = take(n);
      P.forward[f] = fwd[f];
      P.forward_shoup[f] = fwd_s[f];
      P.inverse[f] = inv[f];
      P.inverse_shoup[f] = inv_s[f];
    }
    if (P2 < 2) {
      family_tables(fwd[0], fwd_s[0], inv[0], inv_s[0], P2, 0, nullptr, nullptr, P.omega, q);
      continue;
    }
    // e[i] = w^bitrev(i) over the top level of family 0 (2^(L-1) entries, w of
    // order P2), built by doubling: the entries of level t + 1 past the first
    // 2^t are those of level t times a root of order 2^(t + 2). The inverses
    // go to the top level of family 0's inverse table.
    const uint64_t half = P2 / 2;
    uint32_t* e = fwd[0] + half;
    uint32_t* e_inv = inv[0] + half;
    e[0] = e_inv[0] = 1;
    for (uint64_t t = 0; (uint64_t{1} << t) < half; ++t) {
      const uint64_t at = uint64_t{1} << t;
      const uint32_t w = tf_pow_mod(h, uint64_t{3} << (transform_max_log - (t + 2)), q);
      const uint32_t w_inv = inverse_mod(w, q);
      for (uint64_t i = 0; i < at; ++i) {
        e[at + i] = tf_mul_mod(e[i], w, q);
        e_inv[at + i] = tf_mul_mod(e_inv[i], w_inv, q);
      }
    }
    // Families 1 and 2 scale prefixes of e; family 0's lower levels copy them
    // (its own top level is e in place, rescaled by 1).
    for (uint32_t f = 1; f < 3; ++f) family_tables(fwd[f], fwd_s[f], inv[f], inv_s[f], M3, f, e, e_inv, P.omega, q);
    family_tables(fwd[0], fwd_s[0], inv[0], inv_s[0], P2, 0, e, e_inv, P.omega, q);
  }
  // Garner's constants.
  const uint32_t q1 = transform_primes[0], q2 = transform_primes[1], q3 = transform_primes[2];
  set.one_shoup = tf_shoup_companion(1 % p, p);
  set.q1_mod_p = q1 % p;
  set.q1_mod_p_shoup = tf_shoup_companion(set.q1_mod_p, p);
  set.q12_mod_p = tf_mul_mod(q1 % p, q2 % p, p);
  set.q12_mod_p_shoup = tf_shoup_companion(set.q12_mod_p, p);
  set.q1_inv_q2 = inverse_mod(q1, q2);
  set.q1_inv_q2_shoup = tf_shoup_companion(set.q1_inv_q2, q2);
  set.q12_inv_q3 = inverse_mod(tf_mul_mod(q1 % q3, q2 % q3, q3), q3);
  set.q12_inv_q3_shoup = tf_shoup_companion(set.q12_inv_q3, q3);
  set.q2_inv_q3 = inverse_mod(q2, q3);
  set.q2_inv_q3_shoup = tf_shoup_companion(set.q2_inv_q3, q3);
  for (uint32_t j = 0; j < transform_prime_count; ++j) {
    const TransformPrime& P = set.prime[j];
    const uint32_t q = P.q;
    uint32_t before = 1;
    for (uint32_t i = 0; i < j; ++i) before = tf_mul_mod(before, transform_primes[i] % q, q);
    for (uint32_t family = 0; family < 2; ++family) {
      for (uint32_t t = 0; t <= transform_max_log; ++t) {
        const uint32_t N_mod_q = static_cast<uint32_t>(((family == 0 ? uint64_t{1} : uint64_t{3}) << t) % q);
        const uint32_t c = inverse_mod(tf_mul_mod(tf_mul_mod(N_mod_q, P.r, q), before, q), q);
        set.crt_scale[family][t][j] = c;
        set.crt_scale_shoup[family][t][j] = tf_shoup_companion(c, q);
      }
    }
  }
}

uint32_t transform_primes_for(const TransformSet& set, uint64_t shorter_len) {
  return fewest_exact_primes(set.p, shorter_len);
}

}  // namespace kelbo

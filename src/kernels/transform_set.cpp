// Building a transform set: each prime's constants and twiddle tables, and
// Garner's constants for the field.
#include "kernels/transform_set.hpp"

#include "kernels/gfp_kernels.hpp"
#include "kernels/transform_arith.hpp"
#include "kernels/transform_wide_arith.hpp"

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

// x^-1 mod 2^64 for odd x by Newton's iteration (each step doubles the
// correct low bits, starting from 3 bits); its low bits are the inverse mod
// 2^32 and 2^52.
uint64_t inverse_mod_2_64(uint64_t x) {
  uint64_t y = x;
  for (int i = 0; i < 6; ++i) y *= 2 - x * y;
  return y;
}

template <class W>
W inverse_mod(W a, W q) {
  return tf_pow_mod(static_cast<W>(a % q), uint64_t{q} - 2, q);
}

// dest[i] = c * src[i] mod q and its companion, for i < n.
template <class W>
void scaled_table(W* dest, W* dest_shoup, const W* src, uint64_t n, W c, W q) {
  for (uint64_t i = 0; i < n; ++i) {
    dest[i] = tf_mul_mod(c, src[i], q);
    dest_shoup[i] = tf_shoup_companion(dest[i], q);
  }
}

// Fills the tables of family f (cube-root factor rho_f(t + 1) = omega^(f 2^(t + 1))
// at level t) for blocks up to `len` from e, where e[i] = w^bitrev_t(i) for
// every level t (its prefixes are the lower levels), and e_inv the inverses.
template <class W>
void family_tables(W* fwd, W* fwd_s, W* inv, W* inv_s, uint64_t len, uint32_t f, const W* e, const W* e_inv,
                   W omega, W q) {
  if (len > 0) {
    fwd[0] = inv[0] = 1;  // index 0 is no level
    fwd_s[0] = inv_s[0] = tf_shoup_companion(W{1}, q);
  }
  for (uint64_t t = 0; (uint64_t{2} << t) <= len; ++t) {
    const W rho = tf_pow_mod(omega, f * ((uint64_t{2} << t) % 3), q);
    const W rho_inv = tf_pow_mod(omega, 3 - f * ((uint64_t{2} << t) % 3) % 3, q);
    const uint64_t at = uint64_t{1} << t;
    scaled_table(fwd + at, fwd_s + at, e, at, rho, q);
    scaled_table(inv + at, inv_s + at, e_inv, at, rho_inv, q);
  }
}

// One prime's constants (R = 2^bits mod q) and, when `tables`, its twiddle
// tables for blocks up to P2 (family 0) and M3 (families 1, 2), taken from
// storage at `next`.
template <class W>
void prime_build(TransformPrimeOf<W>& P, W q, W h, uint32_t bits, bool tables, uint64_t P2, uint64_t M3,
                 uint32_t*& next) {
  P.q = q;
  P.q_inverse = static_cast<W>(inverse_mod_2_64(q) & ((uint64_t{1} << bits) - 1));
  P.r = static_cast<W>((uint64_t{1} << bits) % q);
  P.r_shoup = tf_shoup_companion(P.r, q);
  P.omega = tf_pow_mod(h, uint64_t{1} << transform_max_log, q);  // h has order 3 * 2^22
  P.omega_shoup = tf_shoup_companion(P.omega, q);
  P.omega_inverse = tf_mul_mod(P.omega, P.omega, q);
  P.omega_inverse_shoup = tf_shoup_companion(P.omega_inverse, q);
  if (!tables) return;
  auto take = [&next](uint64_t n) {
    W* r = reinterpret_cast<W*>(next);
    next += n * (sizeof(W) / sizeof(uint32_t));
    return r;
  };
  W* fwd[3];
  W* fwd_s[3];
  W* inv[3];
  W* inv_s[3];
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
    family_tables<W>(fwd[0], fwd_s[0], inv[0], inv_s[0], P2, 0, nullptr, nullptr, P.omega, q);
    return;
  }
  // e[i] = w^bitrev(i) over the top level of family 0 (2^(L-1) entries, w of
  // order P2), built by doubling: the entries of level t + 1 past the first
  // 2^t are those of level t times a root of order 2^(t + 2). The inverses
  // go to the top level of family 0's inverse table.
  const uint64_t half = P2 / 2;
  W* e = fwd[0] + half;
  W* e_inv = inv[0] + half;
  e[0] = e_inv[0] = 1;
  for (uint64_t t = 0; (uint64_t{1} << t) < half; ++t) {
    const uint64_t at = uint64_t{1} << t;
    const W w = tf_pow_mod(h, uint64_t{3} << (transform_max_log - (t + 2)), q);
    const W w_inv = inverse_mod(w, q);
    for (uint64_t i = 0; i < at; ++i) {
      e[at + i] = tf_mul_mod(e[i], w, q);
      e_inv[at + i] = tf_mul_mod(e_inv[i], w_inv, q);
    }
  }
  // Families 1 and 2 scale prefixes of e; family 0's lower levels copy them
  // (its own top level is e in place, rescaled by 1).
  for (uint32_t f = 1; f < 3; ++f) family_tables<W>(fwd[f], fwd_s[f], inv[f], inv_s[f], M3, f, e, e_inv, P.omega, q);
  family_tables<W>(fwd[0], fwd_s[0], inv[0], inv_s[0], P2, 0, e, e_inv, P.omega, q);
}

// (N R_j)^-1 times the inverse of the product of the primes before j, mod
// q_j, for N = 2^t (family 0) or 3 * 2^t (family 1); q and r list the
// primes and their R.
uint64_t crt_scale_of(const uint64_t* q, const uint64_t* r, uint32_t j, uint32_t family, uint32_t t) {
  uint64_t before = 1;
  for (uint32_t i = 0; i < j; ++i) before = tf_mul_mod(before, q[i] % q[j], q[j]);
  const uint64_t N_mod_q = ((family == 0 ? uint64_t{1} : uint64_t{3}) << t) % q[j];
  return inverse_mod(tf_mul_mod(tf_mul_mod(N_mod_q, r[j], q[j]), before, q[j]), q[j]);
}

WideConstant wide_constant(uint64_t w, uint64_t m) { return {w, tf_shoup_companion(w, m)}; }

void narrow_garner(TransformSet& set) {
  const uint32_t p = set.p;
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
  const uint64_t q[3] = {q1, q2, q3}, r[3] = {set.prime[0].r, set.prime[1].r, set.prime[2].r};
  for (uint32_t j = 0; j < transform_prime_count; ++j) {
    for (uint32_t family = 0; family < 2; ++family) {
      for (uint32_t t = 0; t <= transform_max_log; ++t) {
        const uint32_t c = static_cast<uint32_t>(crt_scale_of(q, r, j, family, t));
        set.crt_scale[family][t][j] = c;
        set.crt_scale_shoup[family][t][j] = tf_shoup_companion(c, static_cast<uint32_t>(q[j]));
      }
    }
  }
}

void wide_garner(TransformSet& set) {
  const uint64_t p = set.p, q1 = transform_wide_prime, q2 = transform_primes[0], q3 = transform_primes[1];
  set.wide_one_mod_p = wide_constant(1 % p, p);
  set.wide_q1_mod_p = wide_constant(q1 % p, p);
  set.wide_q12_mod_p = wide_constant(tf_mul_mod(q1 % p, q2 % p, p), p);
  set.wide_q1_inv_q2 = wide_constant(q2 - inverse_mod(q1, q2), q2);
  set.wide_q12_inv_q3 = wide_constant(q3 - inverse_mod(tf_mul_mod(q1 % q3, q2, q3), q3), q3);
  set.wide_q2_inv_q3 = wide_constant(q3 - inverse_mod(q2, q3), q3);
  const uint64_t q[3] = {q1, q2, q3}, r[3] = {set.wide.r, set.prime[0].r, set.prime[1].r};
  for (uint32_t j = 0; j < transform_prime_count; ++j) {
    for (uint32_t family = 0; family < 2; ++family) {
      for (uint32_t t = 0; t <= transform_max_log; ++t)
        set.wide_crt_scale[family][t][j] = wide_constant(crt_scale_of(q, r, j, family, t), q[j]);
    }
  }
}

uint32_t fewest_exact_primes(uint32_t p, uint64_t len, TransformWidth width) {
  const unsigned __int128 pm = p - 1;
  const unsigned __int128 top = pm * pm * len;
  unsigned __int128 Q = 1;
  for (uint32_t k = 1; k <= transform_prime_count; ++k) {
    Q *= transform_prime_of(width, k - 1);
    if (top < Q) return k;
  }
  return transform_prime_count;
}

}  // namespace

TransformForm transform_form_for(const CpuFeatures& cpu) { return gfp_kernels_for(cpu).transform; }

uint64_t transform_length(uint64_t len) {
  if (len <= 1) return 1;
  if (len > transform_max_length) return 0;
  uint64_t p = 1;
  while (p < len) p *= 2;
  if (p >= 4 && p / 4 * 3 >= len) return p / 4 * 3;
  if (p > (uint64_t{1} << transform_max_log)) return transform_max_length;  // 2^23 is not admissible
  return p;
}

TransformWidth transform_width_for(uint32_t p, uint64_t max_len, TransformForm form) {
  if (form != TransformForm::avx512) return TransformWidth::narrow;
  return transform_primes_needed(p, max_len) > 1 ? TransformWidth::wide : TransformWidth::narrow;
}

uint32_t transform_primes_needed(uint32_t p, uint64_t max_len, TransformWidth width) {
  return fewest_exact_primes(p, max_len, width);
}

// Past the last table, so that the vector kernels may load a whole register
// from any entry.
constexpr uint64_t table_pad = 16;

uint64_t transform_set_words(uint64_t max_len, uint32_t primes, TransformWidth width) {
  const uint64_t tables = transform_point_words(width, primes) * (4 * pow2_cover(max_len) + 8 * three_cover(max_len));
  return tables ? tables + table_pad : 0;
}

void transform_set_build(TransformSet& set, uint32_t p, uint64_t max_len, uint32_t* storage, uint32_t primes,
                         TransformWidth width) {
  set = TransformSet{};
  set.p = p;
  set.max_len = max_len;
  set.pow2_len = pow2_cover(max_len);
  set.three_len = three_cover(max_len);
  set.width = width;
  set.prime_count = primes;
  uint32_t* next = storage;
  const bool wide = width == TransformWidth::wide;
  if (wide)
    prime_build<uint64_t>(set.wide, transform_wide_prime, transform_wide_root, 52, primes > 0, set.pow2_len,
                          set.three_len, next);
  // The narrow primes after the wide one in a wide set.
  const uint32_t narrow_tables = wide ? (primes > 0 ? primes - 1 : 0) : primes;
  for (uint32_t k = 0; k < transform_prime_count; ++k)
    prime_build<uint32_t>(set.prime[k], transform_primes[k], transform_roots[k], 32, k < narrow_tables,
                          set.pow2_len, set.three_len, next);
  if (next != storage)
    for (uint64_t i = 0; i < table_pad; ++i) *next++ = 0;
  if (wide) wide_garner(set);
  else narrow_garner(set);
}

uint32_t transform_primes_for(const TransformSet& set, uint64_t shorter_len) {
  return fewest_exact_primes(set.p, shorter_len, set.width);
}

}  // namespace kelbo

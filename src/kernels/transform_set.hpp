// The tables of an exact product over GF(p), p < 2^31, by number-theoretic
// transforms modulo three word-size primes and Chinese remaindering.
//
// Each transform prime q < 2^30 has 3 * 2^22 | q - 1, so cyclic lengths
// N = 2^j and N = 3 * 2^j (j <= 22) are available. A transform of length
// N = 3M first splits x^N - 1 into x^M - omega^f (f = 0, 1, 2, omega a cube
// root of unity), then halves each block down to linear factors: block i of
// level t of family f is split by the twiddle rho_f(t + 1) * w^bitrev_t(i),
// w a root of order 2^(t + 1) and rho_f(t + 1) = omega^(f 2^(t + 1)), so the
// tables do not depend on N. A length 2^j uses family 0 alone.
#pragma once
#include <cstdint>

namespace kelbo {

inline constexpr uint32_t transform_prime_count = 3;
inline constexpr uint32_t transform_max_log = 22;  // 2^22 | q - 1 for every prime
// The longest cyclic length: 3 * 2^22. Every admissible length is 2^j or 3 * 2^j
// with j <= 22; 2^23 is not one.
inline constexpr uint64_t transform_max_length = uint64_t{3} << transform_max_log;

// The transform primes, largest first, and for each a root of order 3 * 2^22.
inline constexpr uint32_t transform_primes[transform_prime_count] = {943718401u, 918552577u, 880803841u};
inline constexpr uint32_t transform_roots[transform_prime_count] = {384952134u, 573901353u, 700939045u};

// One prime's constants and twiddle tables. Tables hold the twiddle of level t,
// block i at index 2^t + i, each with its Shoup companion floor(w 2^32 / q).
struct TransformPrime {
  uint32_t q = 0;
  uint32_t q_inverse = 0;              // q^-1 mod 2^32, for the Montgomery pointwise product
  uint32_t r = 0, r_shoup = 0;         // 2^32 mod q: spectra carry this factor
  uint32_t omega = 0, omega_shoup = 0;  // the cube root of unity of the radix-3 layer
  uint32_t omega_inverse = 0, omega_inverse_shoup = 0;
  const uint32_t* forward[3] = {};  // families 0, 1, 2
  const uint32_t* forward_shoup[3] = {};
  const uint32_t* inverse[3] = {};  // the inverses of the forward twiddles
  const uint32_t* inverse_shoup[3] = {};
};

// Everything a product over GF(p) of cyclic length up to max_len needs, built
// once; the storage belongs to the caller.
struct TransformSet {
  uint32_t p = 0;
  uint64_t max_len = 0;
  uint64_t pow2_len = 0;   // the longest length 2^j covered (0 when max_len is 0)
  uint64_t three_len = 0;  // the longest block M of a length 3M covered (0 if none)
  // The primes with tables, the first prime_count; the constants of all three
  // are filled.
  uint32_t prime_count = 0;
  TransformPrime prime[transform_prime_count];
  // Garner's constants that do not depend on the length: mod p, each value w
  // with its Shoup companion floor(w 2^32 / p).
  uint32_t one_shoup = 0;            // w = 1
  uint32_t q1_mod_p = 0, q1_mod_p_shoup = 0;
  uint32_t q12_mod_p = 0, q12_mod_p_shoup = 0;  // q1 q2 mod p
  // mod q2 and q3: q1^-1 mod q2; (q1 q2)^-1 and q2^-1 mod q3.
  uint32_t q1_inv_q2 = 0, q1_inv_q2_shoup = 0;
  uint32_t q12_inv_q3 = 0, q12_inv_q3_shoup = 0;
  uint32_t q2_inv_q3 = 0, q2_inv_q3_shoup = 0;
  // Garner's scale of length 2^t (family 0) and 3 * 2^t (family 1), prime j:
  // (N 2^32)^-1 times the inverse of the product of the primes before j,
  // mod q_j, and its companion.
  uint32_t crt_scale[2][transform_max_log + 1][transform_prime_count] = {};
  uint32_t crt_scale_shoup[2][transform_max_log + 1][transform_prime_count] = {};
  // The AVX2 kernels, where the processor has them; off, the portable ones
  // run, which give the same words.
  bool use_avx2 = false;
};

// The smallest admissible cyclic length N >= len (1 for len <= 1), or 0 when
// len > transform_max_length.
uint64_t transform_length(uint64_t len);

// The fewest primes (1 to 3) that are exact in GF(p) for every product or
// cyclic convolution of one pointwise product, of length up to max_len: all a
// set needs unless spectra are multiplied in chains.
uint32_t transform_primes_needed(uint32_t p, uint64_t max_len);

// Words of storage transform_set_build needs for tables of `primes` primes
// (1 to 3) and lengths up to max_len (<= transform_max_length).
uint64_t transform_set_words(uint64_t max_len, uint32_t primes = transform_prime_count);

// Fills set for the field p (2 <= p < 2^31), every admissible length up to
// max_len (<= transform_max_length) and the first `primes` primes; storage
// holds transform_set_words(max_len, primes) words and must outlive set.
// use_avx2 starts off: the caller turns it on where the CPU probe reports AVX2.
void transform_set_build(TransformSet& set, uint32_t p, uint64_t max_len, uint32_t* storage,
                         uint32_t primes = transform_prime_count);

// The fewest primes (1 to 3) whose product exceeds (p - 1)^2 * shorter_len, the
// largest coefficient of a product whose shorter operand has shorter_len
// coefficients (also of its cyclic wrap-around). 3 is exact for every
// shorter_len <= transform_max_length. A set built with
// transform_primes_needed(p, max_len) primes has them for shorter_len <= max_len.
uint32_t transform_primes_for(const TransformSet& set, uint64_t shorter_len);

}  // namespace kelbo

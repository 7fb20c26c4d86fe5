// The tables of an exact product over GF(p), p < 2^31, by number-theoretic
// transforms modulo a few word-size primes and Chinese remaindering.
//
// Two widths of sets: a narrow set takes up to three narrow primes q < 2^30
// held in 32-bit words; a wide set takes a wide prime q < 2^50 held in 64-bit
// words, whose products are those of the 52-bit multiply-adds of AVX-512
// IFMA, then the first narrow primes. A wide prime does the work of about
// two narrow ones at 1.4 to 1.6 times the cost (kelbo_bench_transform), so a
// 16-bit field needs one prime instead of two and a 31-bit field a wide and a
// narrow one instead of three narrow ones.
//
// Each transform prime q has 3 * 2^22 | q - 1, so cyclic lengths N = 2^j and
// N = 3 * 2^j (j <= 22) are available. A transform of length N = 3M first
// splits x^N - 1 into x^M - omega^f (f = 0, 1, 2, omega a cube root of unity),
// then halves each block down to linear factors: block i of level t of family
// f is split by the twiddle rho_f(t + 1) * w^bitrev_t(i), w a root of order
// 2^(t + 1) and rho_f(t + 1) = omega^(f 2^(t + 1)), so the tables do not
// depend on N. A length 2^j uses family 0 alone.
#pragma once
#include <cstdint>

#include "kernels/cpu.hpp"

namespace kelbo {

inline constexpr uint32_t transform_prime_count = 3;  // the most primes of a set
inline constexpr uint32_t transform_max_log = 22;     // 2^22 | q - 1 for every prime
// The longest cyclic length: 3 * 2^22. Every admissible length is 2^j or 3 * 2^j
// with j <= 22; 2^23 is not one.
inline constexpr uint64_t transform_max_length = uint64_t{3} << transform_max_log;

// The transform primes, largest first, and for each a root of order 3 * 2^22.
inline constexpr uint32_t transform_primes[transform_prime_count] = {943718401u, 918552577u, 880803841u};
inline constexpr uint32_t transform_roots[transform_prime_count] = {384952134u, 573901353u, 700939045u};
inline constexpr uint64_t transform_wide_prime = 1125899726487553u;
inline constexpr uint64_t transform_wide_root = 430597912097268u;

// The primes of a set: the narrow ones, or the wide one and then the narrow
// ones. A word of the wide prime takes two 32-bit words of storage.
enum class TransformWidth : uint8_t { narrow, wide };

// The kernels a set runs: the portable form, or the AVX2 or AVX-512 form
// where the processor has it. Every form gives the same words. Wide primes
// have a portable and an AVX-512 (IFMA) form; asked for AVX2 they take the
// portable one.
enum class TransformForm : uint8_t { portable, avx2, avx512 };

// One prime's constants and twiddle tables in words W (uint32_t narrow,
// uint64_t wide). Tables hold the twiddle of level t, block i at index
// 2^t + i, each with its Shoup companion floor(w 2^b / q), b = 32 narrow and
// 52 wide; R = 2^b mod q.
template <class W>
struct TransformPrimeOf {
  W q = 0;
  W q_inverse = 0;             // q^-1 mod 2^b, for the Montgomery pointwise product
  W r = 0, r_shoup = 0;        // R: spectra carry this factor
  W omega = 0, omega_shoup = 0;  // the cube root of unity of the radix-3 layer
  W omega_inverse = 0, omega_inverse_shoup = 0;
  const W* forward[3] = {};  // families 0, 1, 2
  const W* forward_shoup[3] = {};
  const W* inverse[3] = {};  // the inverses of the forward twiddles
  const W* inverse_shoup[3] = {};
};
using TransformPrime = TransformPrimeOf<uint32_t>;
using TransformWidePrime = TransformPrimeOf<uint64_t>;

// A constant w mod m with its Shoup companion floor(w 2^52 / m), for Garner's
// recombination over wide primes.
struct WideConstant {
  uint64_t w = 0, ws = 0;
};

// Everything a product over GF(p) of cyclic length up to max_len needs, built
// once; the storage belongs to the caller. Prime j of the set is prime[j]
// (narrow), or wide (j = 0) and prime[j - 1] (wide).
struct TransformSet {
  uint32_t p = 0;
  uint64_t max_len = 0;
  uint64_t pow2_len = 0;   // the longest length 2^j covered (0 when max_len is 0)
  uint64_t three_len = 0;  // the longest block M of a length 3M covered (0 if none)
  TransformWidth width = TransformWidth::narrow;
  // The primes with tables, the first prime_count; the constants of all
  // three are filled.
  uint32_t prime_count = 0;
  TransformPrime prime[transform_prime_count];
  TransformWidePrime wide;
  // Garner's constants over narrow primes that do not depend on the length:
  // mod p, each value w with its Shoup companion floor(w 2^32 / p).
  uint32_t one_shoup = 0;            // w = 1
  uint32_t q1_mod_p = 0, q1_mod_p_shoup = 0;
  uint32_t q12_mod_p = 0, q12_mod_p_shoup = 0;  // q1 q2 mod p
  // mod q2 and q3: q1^-1 mod q2; (q1 q2)^-1 and q2^-1 mod q3.
  uint32_t q1_inv_q2 = 0, q1_inv_q2_shoup = 0;
  uint32_t q12_inv_q3 = 0, q12_inv_q3_shoup = 0;
  uint32_t q2_inv_q3 = 0, q2_inv_q3_shoup = 0;
  // Garner's scale of length 2^t (family 0) and 3 * 2^t (family 1), prime j:
  // (N R)^-1 times the inverse of the product of the primes before j, mod
  // q_j, and its companion.
  uint32_t crt_scale[2][transform_max_log + 1][transform_prime_count] = {};
  uint32_t crt_scale_shoup[2][transform_max_log + 1][transform_prime_count] = {};
  // The same over the primes of a wide set, with 52-bit companions: 1, q1
  // and q1 q2 mod p; -q1^-1 mod q2; -(q1 q2)^-1 and -q2^-1 mod q3 (negated,
  // so that the terms of a residue add up); the scales.
  WideConstant wide_one_mod_p, wide_q1_mod_p, wide_q12_mod_p;
  WideConstant wide_q1_inv_q2, wide_q12_inv_q3, wide_q2_inv_q3;
  WideConstant wide_crt_scale[2][transform_max_log + 1][transform_prime_count];
  TransformForm form = TransformForm::portable;
};

// The fastest form a processor with these features runs: the transform of
// its GfpKernels line (gfp_kernels_for).
TransformForm transform_form_for(const CpuFeatures& cpu);

// The smallest admissible cyclic length N >= len (1 for len <= 1), or 0 when
// len > transform_max_length.
uint64_t transform_length(uint64_t len);

// The width a set for GF(p) and lengths up to max_len takes with kernels of
// the given form: wide where the form multiplies wide primes in vectors and
// one narrow prime is not enough.
TransformWidth transform_width_for(uint32_t p, uint64_t max_len, TransformForm form);

// The fewest primes of a width (1 to 3) that are exact in GF(p) for every
// product or cyclic convolution of one pointwise product, of length up to
// max_len: all a set needs unless spectra are multiplied in chains.
uint32_t transform_primes_needed(uint32_t p, uint64_t max_len, TransformWidth width = TransformWidth::narrow);

// Prime j (< 3) of a width.
inline uint64_t transform_prime_of(TransformWidth width, uint32_t j) {
  if (width == TransformWidth::wide) return j == 0 ? transform_wide_prime : transform_primes[j - 1];
  return transform_primes[j];
}

// Storage words (32-bit) of `primes` primes' words at one point: 2 for the
// wide prime, 1 for a narrow one.
inline uint64_t transform_point_words(TransformWidth width, uint32_t primes) {
  return width == TransformWidth::wide && primes > 0 ? primes + 1 : primes;
}

// Words of storage transform_set_build needs for tables of the first
// `primes` primes of the width and lengths up to max_len (<=
// transform_max_length).
uint64_t transform_set_words(uint64_t max_len, uint32_t primes = transform_prime_count,
                             TransformWidth width = TransformWidth::narrow);

// Fills set for the field p (2 <= p < 2^31), every admissible length up to
// max_len (<= transform_max_length) and the first `primes` primes of the
// width; storage holds transform_set_words(max_len, primes, width) words, is
// 8-byte aligned and must outlive set. form starts portable: the caller sets
// the form the CPU probe allows (transform_form_for).
void transform_set_build(TransformSet& set, uint32_t p, uint64_t max_len, uint32_t* storage,
                         uint32_t primes = transform_prime_count, TransformWidth width = TransformWidth::narrow);

// The fewest primes of the set's width whose product exceeds (p - 1)^2 *
// shorter_len, the largest coefficient of a product whose shorter operand has
// shorter_len coefficients (also of its cyclic wrap-around). Three primes of
// either width are exact for every shorter_len <= transform_max_length. A set built
// with transform_primes_needed(p, max_len, width) primes has them for
// shorter_len <= max_len.
uint32_t transform_primes_for(const TransformSet& set, uint64_t shorter_len);

}  // namespace kelbo

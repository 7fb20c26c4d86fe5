// The number-theoretic transform modulo ntt_prime = 15 * 2^27 + 1 and the
// exact convolution it gives while every true coefficient stays below that
// prime.
#pragma once
#include <cstdint>

#include "field/field.hpp"
#include "field/kernels.hpp"

namespace kelbo {

inline constexpr uint32_t ntt_prime = 2013265921u;
inline constexpr uint32_t ntt_base_root = 440564289u;  // order 2^27 modulo ntt_prime
inline constexpr uint32_t ntt_max_size = 134217728u;   // 2^27 points

// Root tables and buffers of one FFT workspace, for transforms of up to
// N_max = 2^ntt_log_size points.
struct NttTables {
  uint32_t* ntt_roots = nullptr;          // H = N_max / 2 words: w^i
  uint32_t* ntt_inverse_roots = nullptr;  // H words: w^-i
  uint32_t* ntt_buffer_a = nullptr;       // N_max words
  uint32_t* ntt_buffer_b = nullptr;       // N_max words
  uint32_t ntt_log_size = 0;
  // The same roots laid out stage by stage for the convolution's butterflies,
  // each with its Shoup companion floor(w 2^32 / ntt_prime): 4 N_max words,
  // forward roots, their companions, inverse roots, their companions. Entry
  // len + k of a quarter is w_(2 len)^k for len = 1, 2, 4, ..., N_max / 2.
  uint32_t* ntt_stage_tables = nullptr;
};

// Words of all tables and buffers for N_max points.
inline uint64_t ntt_table_words(uint64_t n_max) { return n_max / 2 * 2 + 2 * n_max + 4 * n_max; }

// b^e mod ntt_prime by right-to-left square and multiply.
uint32_t ntt_pow(uint32_t b, uint32_t e);

// The three limits of an N-point transform over GF(p), in order: N a power of
// two, N <= 2^27, p^2 N <= ntt_prime. Prints the message of the first that
// fails and returns false.
bool ntt_check(uint32_t N, uint32_t p);

// ntt_check, then root := a primitive N-th root of unity.
bool ntt_setup(uint32_t N, uint32_t p, uint32_t& root);

// The smallest power of two above 2D (D >= 1), the N_max of degree D.
inline uint64_t ntt_size_for(uint32_t D) {
  uint64_t n = 1;
  while (n <= 2 * uint64_t{D}) n <<= 1;
  return n;
}

// Fills the tables for degree D over GF(p) (storage already allocated);
// returns the result of ntt_setup, leaving the tables unfilled when it refuses.
bool ntt_build_tables(NttTables& t, uint32_t D, uint32_t p);

// i with its lowest L bits reversed (1 <= L <= 32).
inline uint32_t bit_reverse(uint32_t i, uint32_t L) {
  i = ((i >> 1) & 0x55555555u) | ((i & 0x55555555u) << 1);
  i = ((i >> 2) & 0x33333333u) | ((i & 0x33333333u) << 2);
  i = ((i >> 4) & 0x0F0F0F0Fu) | ((i & 0x0F0F0F0Fu) << 4);
  i = ((i >> 8) & 0x00FF00FFu) | ((i & 0x00FF00FFu) << 8);
  i = (i >> 16) | (i << 16);
  return L == 0 ? 0 : i >> (32 - L);
}

// In-place radix-2 transform of 2^L words (L <= ntt_log_size), input in
// bit-reversed order, output in natural order; table is ntt_roots for the
// forward and ntt_inverse_roots for the inverse direction, read with stride
// 2^(ntt_log_size - L).
void ntt_transform(const NttTables& t, uint32_t L, uint32_t* data, const uint32_t* table);

// c_0 .. c_s (s = deg a + deg b, 2^L >= s + 1) of a * b, reduced modulo
// F.p, left in ntt_buffer_b[0 .. s]; the butterflies on AVX2 lanes where K has them. The operands go in in natural
// order: a decimation-in-frequency forward pass leaves the spectrum in
// bit-reversed order, where the inverse decimation-in-time pass takes it, so
// no permutation is needed; a squaring (a == b) transforms once.
void ntt_convolve(const NttTables& t, const Field& F, const Kernels& K, const uint32_t* a, uint32_t deg_a,
                  const uint32_t* b, uint32_t deg_b, uint32_t L);

// The same values by the plain recipe: bit-reversed placement, ntt_transform
// both ways, bit-reversed placement between them. Kept to check the fast form.
void ntt_convolve_plain(const NttTables& t, const Field& F, const uint32_t* a, uint32_t deg_a, const uint32_t* b,
                        uint32_t deg_b, uint32_t L);

}  // namespace kelbo

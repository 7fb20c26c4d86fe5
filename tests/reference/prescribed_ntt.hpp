// The number-theoretic transform modulo 2013265921 in its plain prescribed
// form: root tables of a workspace, a radix-2 decimation-in-time transform on
// bit-reversed input, and the exact convolution it gives while every true
// coefficient stays below the prime. Kept as a reference for the transform
// limits and the products that replaced it.
#pragma once
#include <cstdint>

#include "service/fft_limits.hpp"

namespace reference {

inline constexpr uint32_t ntt_base_root = 440564289u;  // order 2^27 modulo ntt_prime

// Root tables and buffers for transforms of up to N_max = 2^ntt_log_size points.
struct NttTables {
  uint32_t* ntt_roots = nullptr;          // H = N_max / 2 words: w^i
  uint32_t* ntt_inverse_roots = nullptr;  // H words: w^-i
  uint32_t* ntt_buffer_a = nullptr;       // N_max words
  uint32_t* ntt_buffer_b = nullptr;       // N_max words
  uint32_t ntt_log_size = 0;
};

// b^e mod ntt_prime by right-to-left square and multiply.
uint32_t ntt_pow(uint32_t b, uint32_t e);

// kelbo::ntt_check with its message, then root := a primitive N-th root of
// unity.
bool ntt_setup(uint32_t N, uint32_t p, uint32_t& root);

// Fills the tables for degree D over GF(p) (storage already allocated);
// returns the result of ntt_setup, leaving the tables unfilled when it refuses.
bool ntt_build_tables(NttTables& t, uint32_t D, uint32_t p);

// i with its lowest L bits reversed (0 <= L <= 32).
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

// c_0 .. c_s (s = deg a + deg b, 2^L >= s + 1) of a * b, reduced modulo p,
// left in ntt_buffer_b[0 .. s]: bit-reversed placement, ntt_transform both
// ways, bit-reversed placement between them.
void ntt_convolve(const NttTables& t, uint32_t p, const uint32_t* a, uint32_t deg_a, const uint32_t* b,
                  uint32_t deg_b, uint32_t L);

}  // namespace reference

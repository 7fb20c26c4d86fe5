// The convolution's butterflies on AVX2 lanes: eight butterflies at a time for
// every stage whose half length is at least eight, with the same Shoup
// products and conditional subtractions as the scalar passes, so every value
// is the same.
// x86-64 only: elsewhere this file is empty and the portable form serves.
#if defined(__x86_64__)
#include <immintrin.h>

#include "fft/ntt_passes.hpp"

namespace kelbo {
namespace {

bool avx2_on = __builtin_cpu_supports("avx2");

// a mod P for a < 2P: min(a, a - P) as unsigned, since a - P wraps above a
// exactly when a < P.
__attribute__((target("avx2"))) inline __m256i fold(__m256i a, __m256i prime) {
  return _mm256_min_epu32(a, _mm256_sub_epi32(a, prime));
}

__attribute__((target("avx2"))) inline __m256i add_mod(__m256i a, __m256i b, __m256i prime) {
  return fold(_mm256_add_epi32(a, b), prime);
}

__attribute__((target("avx2"))) inline __m256i sub_mod(__m256i a, __m256i b, __m256i prime) {
  return fold(_mm256_add_epi32(_mm256_sub_epi32(a, b), prime), prime);
}

// x w mod P with ws = floor(w 2^32 / P): q = the high word of x ws, then
// x w - q P in [0, 2P), folded.
__attribute__((target("avx2"))) inline __m256i shoup_mul(__m256i x, __m256i w, __m256i ws, __m256i prime) {
  const __m256i even = _mm256_srli_epi64(_mm256_mul_epu32(x, ws), 32);
  const __m256i odd = _mm256_mul_epu32(_mm256_srli_epi64(x, 32), _mm256_srli_epi64(ws, 32));
  const __m256i q = _mm256_blend_epi32(even, odd, 0xAA);
  const __m256i r = _mm256_sub_epi32(_mm256_mullo_epi32(x, w), _mm256_mullo_epi32(q, prime));
  return fold(r, prime);
}

__attribute__((target("avx2"))) inline __m256i load(const uint32_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
__attribute__((target("avx2"))) inline void store(uint32_t* p, __m256i v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v); }


// The three stages of half length 4, 2 and 1 inside sixteen words held in two
// registers: each stage pairs its butterfly halves by a shuffle, and the
// inverse shuffle puts them back. The roots of half length 1 are all 1.
__attribute__((target("avx2"))) inline void pair4(__m256i a, __m256i b, __m256i& x, __m256i& y) {
  x = _mm256_permute2x128_si256(a, b, 0x20);
  y = _mm256_permute2x128_si256(a, b, 0x31);
}
__attribute__((target("avx2"))) inline void pair2(__m256i a, __m256i b, __m256i& x, __m256i& y) {
  x = _mm256_unpacklo_epi64(a, b);
  y = _mm256_unpackhi_epi64(a, b);
}
__attribute__((target("avx2"))) inline void pair1(__m256i a, __m256i b, __m256i& x, __m256i& y) {
  x = _mm256_castps_si256(_mm256_shuffle_ps(_mm256_castsi256_ps(a), _mm256_castsi256_ps(b), 0x88));
  y = _mm256_castps_si256(_mm256_shuffle_ps(_mm256_castsi256_ps(a), _mm256_castsi256_ps(b), 0xDD));
}
__attribute__((target("avx2"))) inline void unpair1(__m256i x, __m256i y, __m256i& a, __m256i& b) {
  a = _mm256_unpacklo_epi32(x, y);
  b = _mm256_unpackhi_epi32(x, y);
}

// Roots of half length len repeated across a register: w[len .. 2 len).
__attribute__((target("avx2"))) inline __m256i repeat_roots(const uint32_t* w, uint32_t len) {
  uint32_t r[8];
  for (uint32_t i = 0; i < 8; ++i) r[i] = w[len + i % len];
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(r));
}

__attribute__((target("avx2"))) void forward_last_three(uint32_t n, uint32_t* data, const uint32_t* w,
                                                        const uint32_t* ws, __m256i prime) {
  const __m256i w4 = repeat_roots(w, 4), ws4 = repeat_roots(ws, 4);
  const __m256i w2 = repeat_roots(w, 2), ws2 = repeat_roots(ws, 2);
  for (uint32_t b = 0; b < n; b += 16) {
    __m256i a = load(data + b), c = load(data + b + 8), x, y;
    pair4(a, c, x, y);
    a = add_mod(x, y, prime);
    c = shoup_mul(sub_mod(x, y, prime), w4, ws4, prime);
    pair4(a, c, x, y);  // the 128-bit halves swap back by the same permutation
    pair2(x, y, a, c);
    x = add_mod(a, c, prime);
    y = shoup_mul(sub_mod(a, c, prime), w2, ws2, prime);
    pair2(x, y, a, c);
    pair1(a, c, x, y);
    unpair1(add_mod(x, y, prime), sub_mod(x, y, prime), a, c);
    store(data + b, a);
    store(data + b + 8, c);
  }
}

__attribute__((target("avx2"))) void inverse_first_three(uint32_t n, uint32_t* data, const uint32_t* w,
                                                         const uint32_t* ws, __m256i prime) {
  const __m256i w4 = repeat_roots(w, 4), ws4 = repeat_roots(ws, 4);
  const __m256i w2 = repeat_roots(w, 2), ws2 = repeat_roots(ws, 2);
  for (uint32_t b = 0; b < n; b += 16) {
    __m256i a = load(data + b), c = load(data + b + 8), x, y;
    pair1(a, c, x, y);
    unpair1(add_mod(x, y, prime), sub_mod(x, y, prime), a, c);
    pair2(a, c, x, y);
    y = shoup_mul(y, w2, ws2, prime);
    pair2(add_mod(x, y, prime), sub_mod(x, y, prime), a, c);
    pair4(a, c, x, y);
    y = shoup_mul(y, w4, ws4, prime);
    pair4(add_mod(x, y, prime), sub_mod(x, y, prime), a, c);
    store(data + b, a);
    store(data + b + 8, c);
  }
}

}  // namespace

bool ntt_avx2_available() { return avx2_on; }
void ntt_use_avx2(bool on) { avx2_on = on && __builtin_cpu_supports("avx2"); }

__attribute__((target("avx2"))) void forward_dif_avx2(const NttTables& t, uint32_t L, uint32_t* data) {
  const uint32_t n = uint32_t{1} << L;
  const uint64_t n_max = uint64_t{1} << t.ntt_log_size;
  const uint32_t* w = t.ntt_stage_tables;
  const uint32_t* ws = w + n_max;
  const __m256i prime = _mm256_set1_epi32(static_cast<int>(ntt_prime));
  uint32_t len = n >> 1;
  for (; len >= 8; len >>= 1) {
    const uint32_t* wl = w + len;
    const uint32_t* wsl = ws + len;
    for (uint32_t b = 0; b < n; b += 2 * len) {
      uint32_t* x = data + b;
      uint32_t* y = x + len;
      for (uint32_t k = 0; k < len; k += 8) {
        const __m256i u = load(x + k), v = load(y + k);
        store(x + k, add_mod(u, v, prime));
        store(y + k, shoup_mul(sub_mod(u, v, prime), load(wl + k), load(wsl + k), prime));
      }
    }
  }
  if (n >= 16) {
    forward_last_three(n, data, w, ws, prime);
  } else {
    forward_dif_tail(t, n, len, data);
  }
}

__attribute__((target("avx2"))) void inverse_dit_avx2(const NttTables& t, uint32_t L, uint32_t* data) {
  const uint32_t n = uint32_t{1} << L;
  const uint64_t n_max = uint64_t{1} << t.ntt_log_size;
  const uint32_t* w = t.ntt_stage_tables + 2 * n_max;
  const uint32_t* ws = w + n_max;
  const __m256i prime = _mm256_set1_epi32(static_cast<int>(ntt_prime));
  const uint32_t first = n < 8 ? n : 8;
  if (n >= 16) {
    inverse_first_three(n, data, w, ws, prime);
  } else {
    inverse_dit_head(t, n, first, data);
  }
  for (uint32_t len = first; len < n; len <<= 1) {
    const uint32_t* wl = w + len;
    const uint32_t* wsl = ws + len;
    for (uint32_t b = 0; b < n; b += 2 * len) {
      uint32_t* x = data + b;
      uint32_t* y = x + len;
      for (uint32_t k = 0; k < len; k += 8) {
        const __m256i u = load(x + k);
        const __m256i v = shoup_mul(load(y + k), load(wl + k), load(wsl + k), prime);
        store(x + k, add_mod(u, v, prime));
        store(y + k, sub_mod(u, v, prime));
      }
    }
  }
}

}  // namespace kelbo

#endif  // defined(__x86_64__)

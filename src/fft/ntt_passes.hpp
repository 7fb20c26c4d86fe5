// The butterfly passes of the convolution, over the per-stage root tables:
// forward decimation in frequency (natural order in, bit-reversed out) and
// inverse decimation in time (bit-reversed in, natural out). The scalar
// passes serve every processor; the AVX2 ones take the stages of half length
// eight and more where the processor has them and give the same values.
#pragma once
#include <cstdint>

#include "fft/ntt.hpp"

namespace kelbo {

// floor(w 2^32 / ntt_prime), which makes x w mod ntt_prime three 32-bit
// multiplications.
inline uint32_t shoup(uint32_t w) { return static_cast<uint32_t>((static_cast<uint64_t>(w) << 32) / ntt_prime); }

// x w mod ntt_prime with ws = shoup(w), x < 2^32: the estimated quotient is at
// most one short, so x w - q P lies in [0, 2P) and fits 32 bits.
inline uint32_t shoup_mul(uint32_t x, uint32_t w, uint32_t ws) {
  const uint32_t q = static_cast<uint32_t>((static_cast<uint64_t>(x) * ws) >> 32);
  uint32_t r = x * w - q * ntt_prime;
  if (r >= ntt_prime) r -= ntt_prime;
  return r;
}

inline uint32_t ntt_add(uint32_t a, uint32_t b) {
  uint32_t s = a + b;
  if (s >= ntt_prime) s -= ntt_prime;
  return s;
}

inline uint32_t ntt_sub(uint32_t a, uint32_t b) {
  uint32_t s = a + ntt_prime - b;
  if (s >= ntt_prime) s -= ntt_prime;
  return s;
}

// The forward stages of an n-point transform with half lengths len, len / 2,
// ..., 1 (the whole pass for len = n / 2).
void forward_dif_tail(const NttTables& t, uint32_t n, uint32_t len, uint32_t* data);
// The inverse stages with half lengths 1, 2, ... below `until` (the whole pass
// for until = n).
void inverse_dit_head(const NttTables& t, uint32_t n, uint32_t until, uint32_t* data);

#if defined(__x86_64__)
bool ntt_avx2_available();
// Turns the AVX2 passes off (or back on where available), so that both forms
// can be checked on one machine.
void ntt_use_avx2(bool on);
void forward_dif_avx2(const NttTables& t, uint32_t L, uint32_t* data);
void inverse_dit_avx2(const NttTables& t, uint32_t L, uint32_t* data);
#else
// No AVX2 on this target: the scalar passes are the only ones.
inline bool ntt_avx2_available() { return false; }
inline void ntt_use_avx2(bool) {}
#endif

}  // namespace kelbo

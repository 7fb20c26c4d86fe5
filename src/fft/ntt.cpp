/*
 * Multiplies polynomials exactly by transforms modulo ntt_prime. The root tables must be filled
 * before a convolution reads them. ntt_convolve transforms the operands in the tables' own
 * buffers, multiplies pointwise, transforms back, divides by the length and reduces into the
 * field; ntt_convolve_plain takes the same steps through ntt_transform with explicit bit reversal.
 * Since the buffers belong to the tables, two convolutions must not run on one NttTables at once.
 */
#include "fft/ntt.hpp"

#include <cstdio>

#include "fft/ntt_passes.hpp"
#include "field/field.hpp"

namespace kelbo {
namespace {
inline uint32_t ntt_mul(uint32_t a, uint32_t b) {
  return static_cast<uint32_t>(static_cast<uint64_t>(a) * b % ntt_prime);
}
}  // namespace

// Runs the stages from half length len down to 1, so a caller that has done the longer ones can
// hand over the rest. The root multiplies the difference after the subtraction. A len of 0, as for
// n = 1, runs nothing.
void forward_dif_tail(const NttTables& t, uint32_t n, uint32_t len, uint32_t* data) {
  const uint32_t* w = t.ntt_stage_tables;
  const uint32_t* ws = w + (uint64_t{1} << t.ntt_log_size);
  for (; len >= 1; len >>= 1) {
    const uint32_t* wl = w + len;
    const uint32_t* wsl = ws + len;
    for (uint32_t b = 0; b < n; b += 2 * len) {
      uint32_t* x = data + b;
      uint32_t* y = x + len;
      for (uint32_t k = 0; k < len; ++k) {
        const uint32_t u = x[k], v = y[k];
        x[k] = ntt_add(u, v);
        y[k] = shoup_mul(ntt_sub(u, v), wl[k], wsl[k]);
      }
    }
  }
}

// Undoes the forward stages in opposite order, from half length 1 up to but not including until,
// multiplying by the root before the butterfly. Each stage leaves a factor of 2, so a full run
// returns n times the data.
void inverse_dit_head(const NttTables& t, uint32_t n, uint32_t until, uint32_t* data) {
  const uint64_t n_max = uint64_t{1} << t.ntt_log_size;
  const uint32_t* w = t.ntt_stage_tables + 2 * n_max;
  const uint32_t* ws = w + n_max;
  for (uint32_t len = 1; len < until; len <<= 1) {
    const uint32_t* wl = w + len;
    const uint32_t* wsl = ws + len;
    for (uint32_t b = 0; b < n; b += 2 * len) {
      uint32_t* x = data + b;
      uint32_t* y = x + len;
      for (uint32_t k = 0; k < len; ++k) {
        const uint32_t u = x[k], v = shoup_mul(y[k], wl[k], wsl[k]);
        x[k] = ntt_add(u, v);
        y[k] = ntt_sub(u, v);
      }
    }
  }
}

namespace {
// Natural order in, bit-reversed order out.
void forward_dif(const NttTables& t, uint32_t L, uint32_t* data) {
#if defined(__x86_64__)
  if (ntt_avx2_available()) {
    forward_dif_avx2(t, L, data);
    return;
  }
#endif
  const uint32_t n = uint32_t{1} << L;
  forward_dif_tail(t, n, n >> 1, data);
}

// Bit-reversed order in, natural order out, with the inverse roots.
void inverse_dit(const NttTables& t, uint32_t L, uint32_t* data) {
#if defined(__x86_64__)
  if (ntt_avx2_available()) {
    inverse_dit_avx2(t, L, data);
    return;
  }
#endif
  const uint32_t n = uint32_t{1} << L;
  inverse_dit_head(t, n, n, data);
}
}  // namespace

// r starts with the lowest bit's share, so e = 0 gives 1. For e = 5, r = b, b becomes b^2 and then
// b^4, and r ends as b^5.
uint32_t ntt_pow(uint32_t b, uint32_t e) {
  uint32_t r = (e & 1) ? b : 1;
  for (;;) {
    e >>= 1;
    if (e == 0) break;
    b = ntt_mul(b, b);
    if (e & 1) r = ntt_mul(r, b);
  }
  return r;
}

bool ntt_check(uint32_t N) {
  if (N & (N - 1)) {
    std::fprintf(stderr, "Primal FFT works only when degree is power of two, not with %u!\n", N);
    return false;
  }
  if (N > ntt_max_size) {
    std::fprintf(stderr, "Primal FFT works only with polynomials of degree <= %d!\n", ntt_max_size);
    return false;
  }
  const uint32_t p = field_prime;
  // 44869 is the largest p with p^2 <= ntt_prime; testing it first also keeps p * p within 32
  // bits. Dividing by N avoids the overflow p * p * N could have.
  if (p > 44869 || p * p > ntt_prime / N) {
    std::fprintf(stderr, "Primal FFT works only when (field characteristic)^2 * maxdeg <= %d!\n", ntt_prime);
    return false;
  }
  return true;
}

bool ntt_setup(uint32_t N, uint32_t& root) {
  if (!ntt_check(N)) return false;
  uint32_t r = ntt_base_root;
  // Each squaring halves the order of the root: N = 2^25 takes two squarings from 2^27.
  for (uint32_t n = ntt_max_size; n > N; n >>= 1) r = ntt_mul(r, r);
  root = r;
  return true;
}

bool ntt_build_tables(NttTables& t, uint32_t D) {
  const uint64_t n_max = ntt_size_for(D);
  const uint64_t half = n_max / 2;
  uint32_t log = 0;
  while ((uint64_t{1} << log) < n_max) ++log;
  t.ntt_log_size = log;
  t.ntt_roots[0] = 1;
  t.ntt_inverse_roots[0] = 1;
  // Must come before the cast below, which would turn n_max = 2^32 into 0.
  if (n_max > 0xFFFFFFFFu) {
    std::fprintf(stderr, "Primal FFT works only with polynomials of degree <= %d!\n", ntt_max_size);
    return false;
  }
  uint32_t w = 1;
  if (!ntt_setup(static_cast<uint32_t>(n_max), w)) return false;
  if (half > 1) {
    t.ntt_roots[1] = w;
    // By Fermat's little theorem w^(ntt_prime - 2) is the inverse of w.
    t.ntt_inverse_roots[1] = ntt_pow(w, ntt_prime - 2);
  }
  for (uint64_t i = 2; i < half; ++i) {
    t.ntt_roots[i] = ntt_mul(t.ntt_roots[1], t.ntt_roots[i - 1]);
    t.ntt_inverse_roots[i] = ntt_mul(t.ntt_inverse_roots[1], t.ntt_inverse_roots[i - 1]);
  }
  if (t.ntt_stage_tables) {
    uint32_t* fwd = t.ntt_stage_tables;
    uint32_t* fwd_shoup = fwd + n_max;
    uint32_t* inv = fwd_shoup + n_max;
    uint32_t* inv_shoup = inv + n_max;
    for (uint64_t len = 1; len <= half; len <<= 1) {
      // With N_max = 8, half is 4, so len = 2 has stride 2 and stores w^0 and w^2 in entries 2 and
      // 3.
      const uint64_t stride = half / len;  // w_(2 len) = w^(N_max / (2 len))
      for (uint64_t k = 0; k < len; ++k) {
        fwd[len + k] = t.ntt_roots[k * stride];
        inv[len + k] = t.ntt_inverse_roots[k * stride];
        fwd_shoup[len + k] = shoup(fwd[len + k]);
        inv_shoup[len + k] = shoup(inv[len + k]);
      }
    }
  }
  return true;
}

void ntt_transform(const NttTables& t, uint32_t L, uint32_t* data, const uint32_t* table) {
  const uint32_t n = uint32_t{1} << L;
  for (uint32_t s = 1; s <= L; ++s) {
    const uint32_t e = uint32_t{1} << (s - 1);
    const uint32_t stride = t.ntt_log_size - s;  // twiddle k sits at k * 2^(log_size - s)
    for (uint32_t b = 0; b < n; b += 2 * e) {
      for (uint32_t k = 0; k < e; ++k) {
        const uint32_t i = b + k, j = i + e;
        const uint32_t w = table[k << stride];
        const uint32_t tv = ntt_mul(data[j], w);
        // Adding ntt_prime first keeps the difference from wrapping below zero. The result stays
        // under 2 * ntt_prime = 4026531842, which fits 32 bits, so one subtraction reduces it.
        uint32_t lo = data[i] + ntt_prime - tv;
        if (lo >= ntt_prime) lo -= ntt_prime;
        uint32_t hi = data[i] + tv;
        if (hi >= ntt_prime) hi -= ntt_prime;
        data[j] = lo;
        data[i] = hi;
      }
    }
  }
}

void ntt_convolve(const NttTables& t, const uint32_t* a, uint32_t deg_a, const uint32_t* b,
                  uint32_t deg_b, uint32_t L) {
  if (!t.ntt_stage_tables) {  // tables laid out only for the plain recipe
    ntt_convolve_plain(t, a, deg_a, b, deg_b, L);
    return;
  }
  const uint32_t n = uint32_t{1} << L;
  uint32_t* A = t.ntt_buffer_a;
  uint32_t* B = t.ntt_buffer_b;
  // Compares addresses, not contents: equal operands stored apart still take two forward
  // transforms.
  const bool square = a == b && deg_a == deg_b;
  for (uint32_t i = 0; i <= deg_a; ++i) A[i] = a[i];
  for (uint32_t i = deg_a + 1; i < n; ++i) A[i] = 0;
  forward_dif(t, L, A);
  if (square) {
    for (uint32_t i = 0; i < n; ++i) B[i] = ntt_mul(A[i], A[i]);
  } else {
    for (uint32_t i = 0; i <= deg_b; ++i) B[i] = b[i];
    for (uint32_t i = deg_b + 1; i < n; ++i) B[i] = 0;
    forward_dif(t, L, B);
    for (uint32_t i = 0; i < n; ++i) B[i] = ntt_mul(A[i], B[i]);
  }
  inverse_dit(t, L, B);
  const uint32_t n_inv = ntt_pow(n, ntt_prime - 2);
  const uint32_t n_inv_shoup = shoup(n_inv);
  const uint32_t s = deg_a + deg_b;
  // Divide by n first, then reduce: only the divided value is the true integer coefficient, whose
  // residue in the field is wanted.
  for (uint32_t i = s + 1; i-- > 0;) B[i] = field_reduce(shoup_mul(B[i], n_inv, n_inv_shoup));
}

void ntt_convolve_plain(const NttTables& t, const uint32_t* a, uint32_t deg_a, const uint32_t* b,
                        uint32_t deg_b, uint32_t L) {
  const uint32_t n = uint32_t{1} << L;
  uint32_t* A = t.ntt_buffer_a;
  uint32_t* B = t.ntt_buffer_b;
  for (uint32_t i = 0; i <= deg_a; ++i) A[bit_reverse(i, L)] = a[i];
  for (uint32_t i = deg_a + 1; i < n; ++i) A[bit_reverse(i, L)] = 0;
  ntt_transform(t, L, A, t.ntt_roots);
  for (uint32_t i = 0; i <= deg_b; ++i) B[bit_reverse(i, L)] = b[i];
  for (uint32_t i = deg_b + 1; i < n; ++i) B[bit_reverse(i, L)] = 0;
  ntt_transform(t, L, B, t.ntt_roots);
  for (uint32_t i = 0; i < n; ++i) A[i] = ntt_mul(A[i], B[i]);
  // The inverse transform also takes bit-reversed input, but the products stand in natural order.
  // With L = 3, A[1] goes to B[4].
  for (uint32_t i = 0; i < n; ++i) B[bit_reverse(i, L)] = A[i];
  ntt_transform(t, L, B, t.ntt_inverse_roots);
  const uint32_t n_inv = ntt_pow(n, ntt_prime - 2);
  const uint32_t s = deg_a + deg_b;
  for (uint32_t i = s + 1; i-- > 0;) B[i] = ntt_mul(B[i], n_inv);
  for (uint32_t i = s + 1; i-- > 0;) B[i] = field_reduce(B[i]);
}

}  // namespace kelbo

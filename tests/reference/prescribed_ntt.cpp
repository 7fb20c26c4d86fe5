/*
 * Multiplies two polynomials by transforming both modulo ntt_prime, multiplying the values point
 * by point and transforming back. ntt_build_tables has to succeed first: it takes the root from
 * ntt_setup and fills the power tables and ntt_log_size that ntt_transform reads. ntt_convolve
 * overwrites both buffers of the NttTables, so two convolutions sharing one cannot overlap.
 */
#include "reference/prescribed_ntt.hpp"

#include <cstdio>

namespace reference {
namespace {
using kelbo::ntt_max_size;
using kelbo::ntt_prime;

uint32_t ntt_mul(uint32_t a, uint32_t b) { return static_cast<uint32_t>(static_cast<uint64_t>(a) * b % ntt_prime); }
}  // namespace

uint32_t ntt_pow(uint32_t b, uint32_t e) {
  // Bit 0 is settled here; for e = 5, r goes b, then b * b^4.
  uint32_t r = (e & 1) ? b : 1;
  for (;;) {
    e >>= 1;
    if (e == 0) break;
    b = ntt_mul(b, b);
    if (e & 1) r = ntt_mul(r, b);
  }
  return r;
}

bool ntt_setup(uint32_t N, uint32_t p, uint32_t& root) {
  const kelbo::Refusal limit = kelbo::ntt_check(N, p);
  std::fputs(limit.message.c_str(), stderr);
  if (limit) return false;
  uint32_t r = ntt_base_root;
  // Each squaring halves the order of the root, so N at half of ntt_max_size takes one squaring.
  for (uint32_t n = ntt_max_size; n > N; n >>= 1) r = ntt_mul(r, r);
  root = r;
  return true;
}

bool ntt_build_tables(NttTables& t, uint32_t D, uint32_t p) {
  const uint64_t n_max = kelbo::ntt_size_for(D);
  const uint64_t half = n_max / 2;
  uint32_t log = 0;
  while ((uint64_t{1} << log) < n_max) ++log;
  t.ntt_log_size = log;
  t.ntt_roots[0] = 1;
  t.ntt_inverse_roots[0] = 1;
  uint32_t w = 1;
  if (n_max > 0xFFFFFFFFu || !ntt_setup(static_cast<uint32_t>(n_max), p, w)) return false;
  // With half == 1 the tables end at index 0.
  if (half > 1) {
    t.ntt_roots[1] = w;
    t.ntt_inverse_roots[1] = ntt_pow(w, ntt_prime - 2);
  }
  for (uint64_t i = 2; i < half; ++i) {
    t.ntt_roots[i] = ntt_mul(t.ntt_roots[1], t.ntt_roots[i - 1]);
    t.ntt_inverse_roots[i] = ntt_mul(t.ntt_inverse_roots[1], t.ntt_inverse_roots[i - 1]);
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
        const uint32_t tv = ntt_mul(data[j], table[k << stride]);
        // Adding ntt_prime first keeps the unsigned difference from wrapping.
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

void ntt_convolve(const NttTables& t, uint32_t p, const uint32_t* a, uint32_t deg_a, const uint32_t* b,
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
  // The forward pass leaves natural order but the inverse needs bit-reversed input, hence the move
  // into B, where the result stays.
  for (uint32_t i = 0; i < n; ++i) B[bit_reverse(i, L)] = A[i];
  ntt_transform(t, L, B, t.ntt_inverse_roots);
  const uint32_t n_inv = ntt_pow(n, ntt_prime - 2);
  const uint32_t s = deg_a + deg_b;
  // The inverse pass yields n times each coefficient, so scaling must precede the reduction by p:
  // with n = 4 and p = 7, 40 becomes 10, then 3.
  for (uint32_t i = s + 1; i-- > 0;) B[i] = ntt_mul(B[i], n_inv) % p;
}

}  // namespace reference

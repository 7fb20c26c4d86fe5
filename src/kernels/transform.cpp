// The transform API over the per-prime kernels: the AVX2 form where the set
// asks for it, the portable form otherwise.
#include "kernels/transform.hpp"

#include "kernels/transform_kernels.hpp"
#include "kernels/scratch_check.hpp"

namespace kelbo {
namespace {

void forward_one(const TransformSet& set, const TransformPrime& P, uint64_t N, uint32_t* out, const uint32_t* a,
                 uint64_t la) {
#if defined(__x86_64__)
  if (set.use_avx2) return tf_forward_avx2(P, N, out, a, la);
#endif
  (void)set;
  tf_forward_portable(P, N, out, a, la);
}

void inverse_one(const TransformSet& set, const TransformPrime& P, uint64_t N, uint32_t* data) {
#if defined(__x86_64__)
  if (set.use_avx2) return tf_inverse_avx2(P, N, data);
#endif
  (void)set;
  tf_inverse_portable(P, N, data);
}

void pointwise_one(const TransformSet& set, const TransformPrime& P, uint64_t N, uint32_t* z, const uint32_t* x,
                   const uint32_t* y) {
#if defined(__x86_64__)
  if (set.use_avx2) return tf_pointwise_avx2(P, N, z, x, y);
#endif
  (void)set;
  tf_pointwise_portable(P, N, z, x, y);
}

void crt(const TransformSet& set, uint32_t k, uint64_t N, const uint32_t* u, uint32_t* z, uint64_t lo, uint64_t hi) {
#if defined(__x86_64__)
  if (set.use_avx2) return tf_crt_avx2(set, k, N, u, z, lo, hi);
#endif
  tf_crt_portable(set, k, N, u, z, lo, hi);
}

// The length and prime count a call may use with this set (checked in room-
// checking builds only).
[[maybe_unused]] bool usable(const TransformSet& set, uint32_t k, uint64_t N) {
  return k >= 1 && k <= set.prime_count && N <= set.max_len && transform_length(N) == N;
}

}  // namespace

void transform_forward(const TransformSet& set, uint32_t k, uint64_t N, uint32_t* spectra, const uint32_t* a,
                       uint64_t la) {
  KELBO_SCRATCH(usable(set, k, N) && la <= N);
  for (uint32_t j = 0; j < k; ++j) forward_one(set, set.prime[j], N, spectra + j * N, a, la);
}

void transform_pointwise(const TransformSet& set, uint32_t k, uint64_t N, uint32_t* z, const uint32_t* x,
                         const uint32_t* y) {
  KELBO_SCRATCH(usable(set, k, N));
  for (uint32_t j = 0; j < k; ++j) pointwise_one(set, set.prime[j], N, z + j * N, x + j * N, y + j * N);
}

void transform_inverse(const TransformSet& set, uint32_t k, uint64_t N, uint32_t* spectra, uint32_t* z, uint64_t lo,
                       uint64_t hi) {
  KELBO_SCRATCH(usable(set, k, N) && lo <= hi && hi <= N);
  for (uint32_t j = 0; j < k; ++j) inverse_one(set, set.prime[j], N, spectra + j * N);
  crt(set, k, N, spectra, z, lo, hi);
}

uint64_t mul_transform_scratch_words(uint64_t la, uint64_t lb) {
  if (la == 0 || lb == 0) return 0;
  return uint64_t{transform_prime_count + 1} * transform_length(la + lb - 1);
}

void mul_transform(uint32_t* z, const uint32_t* a, uint64_t la, const uint32_t* b, uint64_t lb,
                   const TransformSet& set, uint32_t* scratch) {
  if (la == 0 || lb == 0) return;
  const uint64_t len = la + lb - 1;
  const uint64_t N = transform_length(len);
  const uint32_t k = transform_primes_for(set, la < lb ? la : lb);
  KELBO_SCRATCH(usable(set, k, N));
  const bool square = a == b && la == lb;
  // One prime at a time, so that its two spectra stay in cache; the k inverse
  // transforms wait in scratch for the recombination, the second operand's
  // spectrum takes the last N words.
  uint32_t* other = scratch + uint64_t{k} * N;
  for (uint32_t j = 0; j < k; ++j) {
    const TransformPrime& P = set.prime[j];
    uint32_t* s = scratch + j * N;
    forward_one(set, P, N, s, a, la);
    if (square) {
      pointwise_one(set, P, N, s, s, s);
    } else {
      forward_one(set, P, N, other, b, lb);
      pointwise_one(set, P, N, s, s, other);
    }
    inverse_one(set, P, N, s);
  }
  crt(set, k, N, scratch, z, 0, len);
}

}  // namespace kelbo

// The transform API over the per-prime kernels: for each width, the vector
// form the set asks for where there is one, the portable form otherwise.
#include "fft/transform.hpp"

#include "fft/transform_kernels.hpp"
#include "field/poly_block.hpp"

namespace kelbo {
namespace {

bool wide(const TransformSet& set) { return set.width == TransformWidth::wide; }

// The blocks of a wide spectrum, 64-bit words.
uint64_t* wide_words(uint32_t* s) { return reinterpret_cast<uint64_t*>(s); }
const uint64_t* wide_words(const uint32_t* s) { return reinterpret_cast<const uint64_t*>(s); }

// Each vector branch returns at once, so the portable kernel runs only when no vector form was
// selected or the target is not x86-64.
void forward_one(const TransformSet& set, const TransformPrime& P, uint64_t N, uint32_t* out, const uint32_t* a,
                 uint64_t la) {
#if defined(__x86_64__)
  if (set.form == TransformForm::avx512) return tf_forward_avx512(P, N, out, a, la);
  if (set.form == TransformForm::avx2) return tf_forward_avx2(P, N, out, a, la);
#endif
  (void)set;
  tf_forward_portable(P, N, out, a, la);
}
// The wide overloads test for avx512 alone, which selects the IFMA kernel; a wide set whose form
// is avx2 falls through to the portable one. The inverse and pointwise overloads follow the same
// rule.
void forward_one(const TransformSet& set, const TransformWidePrime& P, uint64_t N, uint64_t* out, const uint32_t* a,
                 uint64_t la) {
#if defined(__x86_64__)
  if (set.form == TransformForm::avx512) return tf_forward_ifma(P, N, out, a, la);
#endif
  (void)set;
  tf_forward_portable(P, N, out, a, la);
}

void inverse_one(const TransformSet& set, const TransformPrime& P, uint64_t N, uint32_t* data) {
#if defined(__x86_64__)
  if (set.form == TransformForm::avx512) return tf_inverse_avx512(P, N, data);
  if (set.form == TransformForm::avx2) return tf_inverse_avx2(P, N, data);
#endif
  (void)set;
  tf_inverse_portable(P, N, data);
}
void inverse_one(const TransformSet& set, const TransformWidePrime& P, uint64_t N, uint64_t* data) {
#if defined(__x86_64__)
  if (set.form == TransformForm::avx512) return tf_inverse_ifma(P, N, data);
#endif
  (void)set;
  tf_inverse_portable(P, N, data);
}

void pointwise_one(const TransformSet& set, const TransformPrime& P, uint64_t N, uint32_t* z, const uint32_t* x,
                   const uint32_t* y) {
#if defined(__x86_64__)
  if (set.form == TransformForm::avx512) return tf_pointwise_avx512(P, N, z, x, y);
  if (set.form == TransformForm::avx2) return tf_pointwise_avx2(P, N, z, x, y);
#endif
  (void)set;
  tf_pointwise_portable(P, N, z, x, y);
}
void pointwise_one(const TransformSet& set, const TransformWidePrime& P, uint64_t N, uint64_t* z, const uint64_t* x,
                   const uint64_t* y) {
#if defined(__x86_64__)
  if (set.form == TransformForm::avx512) return tf_pointwise_ifma(P, N, z, x, y);
#endif
  (void)set;
  tf_pointwise_portable(P, N, z, x, y);
}

void crt(const TransformSet& set, uint32_t k, uint64_t N, const uint32_t* u, uint32_t* z, uint64_t lo, uint64_t hi) {
  // Width is tested before form because it decides how the words of u are read. A wide set must
  // leave by one of the two returns in this branch and never reach the narrow kernels below.
  if (wide(set)) {
#if defined(__x86_64__)
    if (set.form == TransformForm::avx512) return tf_wide_crt_ifma(set, k, N, wide_words(u), z, lo, hi);
#endif
    return tf_wide_crt_portable(set, k, N, wide_words(u), z, lo, hi);
  }
#if defined(__x86_64__)
  if (set.form == TransformForm::avx512) return tf_crt_avx512(set, k, N, u, z, lo, hi);
  if (set.form == TransformForm::avx2) return tf_crt_avx2(set, k, N, u, z, lo, hi);
#endif
  tf_crt_portable(set, k, N, u, z, lo, hi);
}

// The length and prime count a call may use with this set, and the
// alignment of its spectra (checked in room-checking builds only).
[[maybe_unused]] bool usable(const TransformSet& set, uint32_t k, uint64_t N, const uint32_t* spectra) {
  // N must be a length that transform_length returns unchanged. The alignment of 8 is needed
  // because a wide set reads the same words as uint64_t.
  return k >= 1 && k <= set.prime_count && N <= set.max_len && transform_length(N) == N &&
         reinterpret_cast<uintptr_t>(spectra) % 8 == 0;
}

}  // namespace

// Block j of spectra, N entries long, receives the transform of a under prime j. For a wide set
// the cast comes before the offset, so at N = 64 block 1 starts 64 entries in, which is 128
// uint32_t.
void transform_forward(const TransformSet& set, uint32_t k, uint64_t N, uint32_t* spectra, const uint32_t* a,
                       uint64_t la) {
  KELBO_SCRATCH(usable(set, k, N, spectra) && la <= N);
  if (wide(set)) {
    for (uint32_t j = 0; j < k; ++j) forward_one(set, set.wide[j], N, wide_words(spectra) + j * N, a, la);
    return;
  }
  for (uint32_t j = 0; j < k; ++j) forward_one(set, set.prime[j], N, spectra + j * N, a, la);
}

// Multiplies entry by entry inside each prime's block. Both operands must have been made with the
// same set and N, since these fix the prime and the place of every block.
void transform_pointwise(const TransformSet& set, uint32_t k, uint64_t N, uint32_t* z, const uint32_t* x,
                         const uint32_t* y) {
  KELBO_SCRATCH(usable(set, k, N, z) && usable(set, k, N, x) && usable(set, k, N, y));
  if (wide(set)) {
    for (uint32_t j = 0; j < k; ++j)
      pointwise_one(set, set.wide[j], N, wide_words(z) + j * N, wide_words(x) + j * N, wide_words(y) + j * N);
    return;
  }
  for (uint32_t j = 0; j < k; ++j) pointwise_one(set, set.prime[j], N, z + j * N, x + j * N, y + j * N);
}

// The spectra are overwritten, as each inverse runs in place; a caller that needs them again must
// keep a copy. Recombination takes the residues of one coefficient from all k blocks, so it has to
// wait for the last inverse.
void transform_inverse(const TransformSet& set, uint32_t k, uint64_t N, uint32_t* spectra, uint32_t* z, uint64_t lo,
                       uint64_t hi) {
  KELBO_SCRATCH(usable(set, k, N, spectra) && lo <= hi && hi <= N);
  if (wide(set)) {
    for (uint32_t j = 0; j < k; ++j) inverse_one(set, set.wide[j], N, wide_words(spectra) + j * N);
  } else {
    for (uint32_t j = 0; j < k; ++j) inverse_one(set, set.prime[j], N, spectra + j * N);
  }
  crt(set, k, N, spectra, z, lo, hi);
}

// The count is in 32-bit words and covers both widths, so no set is needed to ask for it. At
// length 64, three narrow primes use 4 * 64 = 256 words and two wide ones 3 * 64 * 2 = 384, the
// value returned.
uint64_t mul_transform_scratch_words(uint64_t la, uint64_t lb) {
  if (la == 0 || lb == 0) return 0;
  // k + 1 spectra of one prime: 3 + 1 narrow, (2 + 1) * 2 wide.
  return 6 * transform_length(la + lb - 1);
}

namespace {

// One prime at a time, so that its two spectra stay in cache; the k inverse
// transforms wait in scratch for the recombination, the second operand's
// spectrum takes the last block.
template <class W, class Prime>
void mul_by_primes(const TransformSet& set, const Prime* primes, uint32_t k, uint64_t N, W* scratch,
                   const uint32_t* a, uint64_t la, const uint32_t* b, uint64_t lb, bool square) {
  // The offset is counted in W, so this block follows the k residue blocks in either width.
  W* other = scratch + uint64_t{k} * N;
  for (uint32_t j = 0; j < k; ++j) {
    const Prime& P = primes[j];
    W* s = scratch + j * N;
    forward_one(set, P, N, s, a, la);
    if (square) {
      // Squaring saves one forward transform per prime, and the pointwise kernel must accept an
      // output that is also both inputs.
      pointwise_one(set, P, N, s, s, s);
    } else {
      // This block is reused for every prime, so b is transformed anew each time and only the
      // product residues outlive the loop.
      forward_one(set, P, N, other, b, lb);
      pointwise_one(set, P, N, s, s, other);
    }
    inverse_one(set, P, N, s);
  }
}

}  // namespace

void mul_transform(uint32_t* z, const uint32_t* a, uint64_t la, const uint32_t* b, uint64_t lb,
                   const TransformSet& set, uint32_t* scratch) {
  // An empty operand leaves z untouched; the early return also keeps la + lb - 1 from wrapping
  // when both lengths are zero.
  if (la == 0 || lb == 0) return;
  const uint64_t len = la + lb - 1;
  const uint64_t N = transform_length(len);
  // A product coefficient is a sum of at most min(la, lb) terms, so the shorter length bounds its
  // size and thereby the number of primes needed.
  const uint32_t k = transform_primes_for(set, la < lb ? la : lb);
  KELBO_SCRATCH(usable(set, k, N, scratch));
  // The same pointer is not enough: with different lengths the operands are different polynomials.
  const bool square = a == b && la == lb;
  if (wide(set)) {
    mul_by_primes(set, set.wide, k, N, wide_words(scratch), a, la, b, lb, square);
  } else {
    mul_by_primes(set, set.prime, k, N, scratch, a, la, b, lb, square);
  }
  // z is first written here, after the last read of a and b. Only the len product coefficients are
  // rebuilt: la = 3 and lb = 2 give 4.
  crt(set, k, N, scratch, z, 0, len);
}

}  // namespace kelbo

// The transform API over the per-prime kernels: for each width, the line of
// the kernel table (tf_form_kernels) of the form the set asks for.
#include "kernels/transform.hpp"

#include "kernels/transform_kernels.hpp"
#include "kernels/scratch_check.hpp"

namespace kelbo {
namespace {

bool wide(const TransformSet& set) { return set.width == TransformWidth::wide; }

// The blocks of a wide spectrum, 64-bit words.
uint64_t* wide_words(uint32_t* s) { return reinterpret_cast<uint64_t*>(s); }
const uint64_t* wide_words(const uint32_t* s) { return reinterpret_cast<const uint64_t*>(s); }

const TfFormKernels& kernels(const TransformSet& set) { return tf_form_kernels(set.form); }

void crt(const TransformSet& set, uint32_t k, uint64_t N, const uint32_t* u, uint32_t* z, uint64_t lo, uint64_t hi) {
  if (wide(set)) {
    const uint32_t* u2 = k >= 2 ? u + 2 * N : nullptr;
    const uint32_t* u3 = k == 3 ? u + 3 * N : nullptr;
    return kernels(set).wide_crt(set, k, N, wide_words(u), u2, u3, z, lo, hi);
  }
  kernels(set).crt(set, k, N, u, z, lo, hi);
}

// Prime j of the set on its block of a spectrum (wide: the wide prime first,
// then narrow ones).
const TransformPrime& narrow_prime(const TransformSet& set, uint32_t j) { return set.prime[wide(set) ? j - 1 : j]; }
uint64_t block_offset(const TransformSet& set, uint32_t j, uint64_t N) { return transform_point_words(set.width, j) * N; }

void forward_prime(const TransformSet& set, uint32_t j, uint64_t N, uint32_t* block, const uint32_t* a, uint64_t la) {
  if (wide(set) && j == 0) kernels(set).wide->forward(set.wide, N, wide_words(block), a, la);
  else kernels(set).narrow->forward(narrow_prime(set, j), N, block, a, la);
}
void pointwise_prime(const TransformSet& set, uint32_t j, uint64_t N, uint32_t* z, const uint32_t* x,
                     const uint32_t* y) {
  if (wide(set) && j == 0) kernels(set).wide->pointwise(set.wide, N, wide_words(z), wide_words(x), wide_words(y));
  else kernels(set).narrow->pointwise(narrow_prime(set, j), N, z, x, y);
}
void inverse_prime(const TransformSet& set, uint32_t j, uint64_t N, uint32_t* block) {
  if (wide(set) && j == 0) kernels(set).wide->inverse(set.wide, N, wide_words(block));
  else kernels(set).narrow->inverse(narrow_prime(set, j), N, block);
}

// acc[0 .. N) += x * y for one prime: the form's pointwise product a chunk
// at a time into a buffer in cache, added below 2q (the words a pointwise
// product leaves, which the inverse transform takes).
template <class W>
void add_products_prime(void (*pointwise)(const TransformPrimeOf<W>&, uint64_t, W*, const W*, const W*),
                        const TransformPrimeOf<W>& P, uint64_t N, W* acc, const W* x, const W* y) {
  constexpr uint64_t chunk = 512;
  alignas(64) W buf[chunk];
  const W two_q = 2 * P.q;
  for (uint64_t i = 0; i < N; i += chunk) {
    const uint64_t n = N - i < chunk ? N - i : chunk;
    pointwise(P, n, buf, x + i, y + i);
    W* a = acc + i;
    for (uint64_t s = 0; s < n; ++s) {
      const W v = a[s] + buf[s];
      a[s] = v >= two_q ? v - two_q : v;
    }
  }
}
void pointwise_add_prime(const TransformSet& set, uint32_t j, uint64_t N, uint32_t* acc, const uint32_t* x,
                         const uint32_t* y) {
  if (wide(set) && j == 0)
    add_products_prime(kernels(set).wide->pointwise, set.wide, N, wide_words(acc), wide_words(x), wide_words(y));
  else add_products_prime(kernels(set).narrow->pointwise, narrow_prime(set, j), N, acc, x, y);
}

// out := inverse(forward(a) * K) for prime j (out is K or work): one fused
// kernel where the form has one, the three steps otherwise.
template <class W>
void product_one(const TfPrimeKernels<W>& T, const TransformPrimeOf<W>& P, uint64_t N, const W* K, const uint32_t* a,
                 uint64_t la, W* work, W* out) {
  if (T.product) return T.product(P, N, K, a, la, work, out);
  T.forward(P, N, work, a, la);
  T.pointwise(P, N, out, work, K);
  T.inverse(P, N, out);
}

void product_prime(const TransformSet& set, uint32_t j, uint64_t N, const uint32_t* K, const uint32_t* a, uint64_t la,
                   uint32_t* work, uint32_t* out) {
  if (wide(set) && j == 0)
    return product_one(*kernels(set).wide, set.wide, N, wide_words(K), a, la, wide_words(work), wide_words(out));
  product_one(*kernels(set).narrow, narrow_prime(set, j), N, K, a, la, work, out);
}

// The length and prime count a call may use with this set, and the
// alignment of its spectra (checked in room-checking builds only).
[[maybe_unused]] bool usable(const TransformSet& set, uint32_t k, uint64_t N, const uint32_t* spectra) {
  return k >= 1 && k <= set.prime_count && N <= set.max_len && transform_length(N) == N &&
         reinterpret_cast<uintptr_t>(spectra) % 8 == 0;
}

}  // namespace

void transform_forward(const TransformSet& set, uint32_t k, uint64_t N, uint32_t* spectra, const uint32_t* a,
                       uint64_t la, const TransformTeam* team) {
  KELBO_SCRATCH(usable(set, k, N, spectra) && la <= N);
  if (team && team_forward(set, k, N, spectra, a, la, *team)) return;
  for (uint32_t j = 0; j < k; ++j) forward_prime(set, j, N, spectra + block_offset(set, j, N), a, la);
}

void transform_pointwise(const TransformSet& set, uint32_t k, uint64_t N, uint32_t* z, const uint32_t* x,
                         const uint32_t* y) {
  KELBO_SCRATCH(usable(set, k, N, z) && usable(set, k, N, x) && usable(set, k, N, y));
  for (uint32_t j = 0; j < k; ++j) {
    const uint64_t at = block_offset(set, j, N);
    pointwise_prime(set, j, N, z + at, x + at, y + at);
  }
}

void transform_pointwise_add(const TransformSet& set, uint32_t k, uint64_t N, uint32_t* acc, const uint32_t* x,
                             const uint32_t* y) {
  KELBO_SCRATCH(usable(set, k, N, acc) && usable(set, k, N, x) && usable(set, k, N, y));
  for (uint32_t j = 0; j < k; ++j) {
    const uint64_t at = block_offset(set, j, N);
    pointwise_add_prime(set, j, N, acc + at, x + at, y + at);
  }
}

void transform_product_add(const TransformSet& set, uint32_t k, uint64_t N, uint32_t* acc, const uint32_t* kept,
                           const uint32_t* a, uint64_t la, uint32_t* work, bool add) {
  KELBO_SCRATCH(usable(set, k, N, acc) && usable(set, k, N, kept) && usable(set, k, N, work) && la <= N);
  for (uint32_t j = 0; j < k; ++j) {
    const uint64_t at = block_offset(set, j, N);
    forward_prime(set, j, N, work + at, a, la);
    if (add) pointwise_add_prime(set, j, N, acc + at, work + at, kept + at);
    else pointwise_prime(set, j, N, acc + at, work + at, kept + at);
  }
}

void transform_inverse(const TransformSet& set, uint32_t k, uint64_t N, uint32_t* spectra, uint32_t* z, uint64_t lo,
                       uint64_t hi, const TransformTeam* team) {
  KELBO_SCRATCH(usable(set, k, N, spectra) && lo <= hi && hi <= N);
  if (team && team_inverse(set, k, N, spectra, z, lo, hi, *team)) return;
  for (uint32_t j = 0; j < k; ++j) inverse_prime(set, j, N, spectra + block_offset(set, j, N));
  crt(set, k, N, spectra, z, lo, hi);
}

void transform_product_by(const TransformSet& set, uint32_t k, uint64_t N, const uint32_t* kept, const uint32_t* a,
                          uint64_t la, uint32_t* work, uint32_t* z, uint64_t lo, uint64_t hi,
                          const TransformTeam* team) {
  KELBO_SCRATCH(usable(set, k, N, kept) && usable(set, k, N, work) && la <= N && lo <= hi && hi <= N);
  if (team && team_product_by(set, k, N, kept, a, la, work, z, lo, hi, *team)) return;
  for (uint32_t j = 0; j < k; ++j) {
    const uint64_t at = block_offset(set, j, N);
    product_prime(set, j, N, kept + at, a, la, work + at, work + at);
  }
  crt(set, k, N, work, z, lo, hi);
}

uint64_t transform_length_below(uint64_t len) {
  const uint64_t N = transform_length(len);
  if (N < 2 || N > transform_max_length) return 0;
  if (N % 3 == 0) return N / 3 * 2;
  return N >= 4 ? N / 4 * 3 : N / 2;
}

uint64_t transform_product_length(uint64_t la, uint64_t lb) {
  const uint64_t len = la + lb - 1, N = transform_length(len);
  if (len < transform_wrap_min) return N;
  const uint64_t below = transform_length_below(len), e = len - below;
  return e <= below / 8 && e <= la && e <= lb && la <= below && lb <= below ? below : N;
}

uint64_t mul_transform_scratch_words(uint64_t la, uint64_t lb) {
  if (la == 0 || lb == 0) return 0;
  // k spectra and one more for the other operand: 3 + 1 narrow, 4 + 2 wide.
  // A wrapped product takes less: 6N' for N' <= 3N/4, e <= N'/8 for the top
  // and transform_wrapped_top_words(e) <= N'/4 + 6 N'/4 after it.
  return 6 * transform_length(la + lb - 1);
}

namespace {

// z[0 .. N) := a * b mod x^N - 1 by k primes, scratch 6N words.
void cyclic_product(uint32_t* z, const uint32_t* a, uint64_t la, const uint32_t* b, uint64_t lb,
                    const TransformSet& set, uint32_t k, uint64_t N, uint32_t* scratch, const TransformTeam* team) {
  if (team && team_cyclic_product(z, a, la, b, lb, set, k, N, scratch, *team)) return;
  const bool square = a == b && la == lb;
  // One prime at a time, so that its two spectra stay in cache; the k inverse
  // transforms wait in scratch for the recombination, the second operand's
  // spectrum takes the room after them.
  // (on an 8-byte boundary for the wide prime's words; 6N words hold it)
  uint32_t* other = scratch + (block_offset(set, k, N) + 1) / 2 * 2;
  for (uint32_t j = 0; j < k; ++j) {
    uint32_t* s = scratch + block_offset(set, j, N);
    forward_prime(set, j, N, s, a, la);
    if (square) {
      pointwise_prime(set, j, N, s, s, s);
      inverse_prime(set, j, N, s);
    } else {
      product_prime(set, j, N, s, b, lb, other, s);
    }
  }
  crt(set, k, N, scratch, z, 0, N < la + lb - 1 ? N : la + lb - 1);
}

// Below this many coefficients the tops' product is taken plainly.
constexpr uint64_t plain_tops = 48;

}  // namespace

uint64_t transform_wrapped_top_words(uint64_t e) {
  return e < plain_tops ? 0 : (2 * e - 1 + 1) / 2 * 2 + mul_transform_scratch_words(e, e);
}

void transform_wrapped_top(uint32_t* z, const uint32_t* a, const uint32_t* b, uint64_t e, const TransformSet& set,
                           uint32_t* scratch, const TransformTeam* team) {
  if (e < plain_tops) {
    for (uint64_t s = 0; s < e; ++s) {
      unsigned __int128 c = 0;
      for (uint64_t j = s; j < e; ++j) c += uint64_t{a[j]} * b[e - 1 + s - j];
      z[s] = static_cast<uint32_t>(c % set.p);
    }
    return;
  }
  uint32_t* ab = scratch;
  mul_transform(ab, a, e, b, e, set, scratch + (2 * e - 1 + 1) / 2 * 2, team);
  for (uint64_t s = 0; s < e; ++s) z[s] = ab[e - 1 + s];
}

void mul_transform(uint32_t* z, const uint32_t* a, uint64_t la, const uint32_t* b, uint64_t lb,
                   const TransformSet& set, uint32_t* scratch, const TransformTeam* team) {
  if (la == 0 || lb == 0) return;
  const uint64_t len = la + lb - 1;
  const uint64_t N = transform_product_length(la, lb);
  const uint32_t k = transform_primes_for(set, la < lb ? la : lb);
  KELBO_SCRATCH(usable(set, k, N, scratch));
  cyclic_product(z, a, la, b, lb, set, k, N, scratch, team);
  if (N >= len) return;
  // The coefficients N .. len - 1 wrapped onto 0 .. e - 1: they are the top e
  // of the product of the top e coefficients of a and of b.
  const uint64_t e = len - N;
  uint32_t* top = scratch + 6 * N;
  transform_wrapped_top(top, a + la - e, b + lb - e, e, set, top + (e + 1) / 2 * 2, team);
  const uint32_t p = set.p;
  for (uint64_t s = 0; s < e; ++s) {
    const uint32_t t = top[s];
    z[N + s] = t;
    z[s] = z[s] >= t ? z[s] - t : z[s] + p - t;
  }
}

}  // namespace kelbo

// The portable kernels of both widths: forward and inverse transforms level
// by level, depth first above a block of 2048 words so that large transforms
// stay in cache, and the pointwise product.
#include "kernels/transform_arith.hpp"
#include "kernels/transform_kernels.hpp"
#include "kernels/transform_spread.hpp"
#include "kernels/transform_wide_arith.hpp"

namespace kelbo {
namespace {

// Blocks of up to this many words run level by level and larger ones recurse. The limit counts
// words, so a full block takes 8 KiB with 32-bit W and 16 KiB with 64-bit W.
constexpr uint64_t in_cache = 2048;

// Forward level t over `count` consecutive blocks of n words starting with
// block i0; the blocks of the last level (n = 2) leave their words below 2q.
template <class W>
void ct_level(const TransformPrimeOf<W>& P, uint32_t f, W* d, uint64_t n, uint64_t t, uint64_t i0, uint64_t count) {
  const W q = P.q;
  const uint64_t half = n / 2;
  // Level t starts at table index 2^t, so after adding i0, w[b] is the twiddle of block i0 + b.
  const W* w = P.forward[f] + (uint64_t{1} << t) + i0;
  const W* ws = P.forward_shoup[f] + (uint64_t{1} << t) + i0;
  for (uint64_t b = 0; b < count; ++b, d += n) {
    W* x = d;
    W* y = d + half;
    // Block 0 of family 0 has twiddle 1 at every level, so its multiplication can be skipped.
    // Families 1 and 2 carry a power of omega even in block 0.
    if (f == 0 && i0 + b == 0 && half >= 8) {
      for (uint64_t k = 0; k < half; ++k) tf_ct_unit(x[k], y[k], q);
    } else {
      for (uint64_t k = 0; k < half; ++k) tf_ct(x[k], y[k], w[b], ws[b], q);
    }
    // One fold by 2q takes a word below 4q to below 2q.
    if (half == 1) {
      x[0] = tf_fold(x[0], W{2 * q});
      y[0] = tf_fold(y[0], W{2 * q});
    }
  }
}

template <class W>
void gs_level(const TransformPrimeOf<W>& P, uint32_t f, W* d, uint64_t n, uint64_t t, uint64_t i0, uint64_t count) {
  const W q = P.q;
  const uint64_t half = n / 2;
  const W* w = P.inverse[f] + (uint64_t{1} << t) + i0;
  const W* ws = P.inverse_shoup[f] + (uint64_t{1} << t) + i0;
  for (uint64_t b = 0; b < count; ++b, d += n) {
    W* x = d;
    W* y = d + half;
    if (f == 0 && i0 + b == 0 && half >= 8) {
      for (uint64_t k = 0; k < half; ++k) tf_gs_unit(x[k], y[k], q);
    } else {
      for (uint64_t k = 0; k < half; ++k) tf_gs(x[k], y[k], w[b], ws[b], q);
    }
  }
}

// All levels below block i of level t (n words at d).
template <class W>
void ct_block(const TransformPrimeOf<W>& P, uint32_t f, W* d, uint64_t n, uint64_t t, uint64_t i) {
  if (n > in_cache) {
    ct_level(P, f, d, n, t, i, 1);
    // The halves of block i are blocks 2i and 2i + 1 of the next level, which keeps the twiddle
    // index right at any depth.
    ct_block(P, f, d, n / 2, t + 1, 2 * i);
    ct_block(P, f, d + n / 2, n / 2, t + 1, 2 * i + 1);
    return;
  }
  // For n = 8, t = 1, i = 1 this runs one block of 8 from index 1, two of 4 from index 2, then
  // four of 2 from index 4. With n = 1 no level runs.
  for (uint64_t m = n, c = 1; m >= 2; m /= 2, c *= 2, ++t) ct_level(P, f, d, m, t, i * c, c);
}

template <class W>
void gs_block(const TransformPrimeOf<W>& P, uint32_t f, W* d, uint64_t n, uint64_t t, uint64_t i) {
  if (n > in_cache) {
    // Both halves must be finished before the level that joins them, the reverse of ct_block.
    gs_block(P, f, d, n / 2, t + 1, 2 * i);
    gs_block(P, f, d + n / 2, n / 2, t + 1, 2 * i + 1);
    gs_level(P, f, d, n, t, i, 1);
    return;
  }
  uint64_t levels = 0;
  while ((uint64_t{2} << levels) <= n) ++levels;
  // Smallest blocks come first: n = 8 gives levels = 3 and block sizes 2, 4, 8.
  for (uint64_t l = levels; l-- > 0;) gs_level(P, f, d, n >> l, t + l, i << l, uint64_t{1} << l);
}

// Every 16 words between the order of the levels and the stored order.
template <class W>
void to_sixteen_order(W* d, uint64_t n) {
  for (uint64_t b = 0; b < n; b += 16) {
    W t[16];
    for (int j = 0; j < 16; ++j) t[j] = d[b + tf_sixteen_order[j]];
    for (int j = 0; j < 16; ++j) d[b + j] = t[j];
  }
}
template <class W>
void from_sixteen_order(W* d, uint64_t n) {
  for (uint64_t b = 0; b < n; b += 16) {
    W t[16];
    // Scattering through the same table that to_sixteen_order gathers through makes this its exact
    // inverse.
    for (int j = 0; j < 16; ++j) t[tf_sixteen_order[j]] = d[b + j];
    for (int j = 0; j < 16; ++j) d[b + j] = t[j];
  }
}

}  // namespace

template <class W>
void tf_forward_portable(const TransformPrimeOf<W>& P, uint64_t N, W* out, const uint32_t* a, uint64_t la) {
  const W q = P.q;
  const TfSpread s = tf_spread(N, la);
  // The factor R put in here survives the pointwise product, because Montgomery multiplication
  // turns xR and yR into xyR.
  for (uint64_t j = 0; j < la; ++j) out[j] = tf_shoup(W{a[j]}, P.r, P.r_shoup, q);
  for (uint64_t j = la; j < (s.radix3 ? N : s.B); ++j) out[j] = 0;
  if (s.radix3) {
    for (uint64_t k = 0; k < s.M; ++k) tf_radix3(out[k], out[k + s.M], out[k + 2 * s.M], P.omega, P.omega_shoup, q);
  } else {
    // A butterfly whose upper input is zero outputs its lower input twice, so copies stand in for
    // the skipped levels. With N = 64 and B = 16, words 16 to 63 repeat the first 16 and four
    // blocks remain.
    for (uint64_t j = s.B; j < N; ++j) out[j] = out[j % s.B];
  }
  const uint64_t blocks = s.M / s.B;
  for (uint32_t f = 0; f < s.families; ++f) {
    for (uint64_t i = 0; i < blocks; ++i) ct_block(P, f, out + f * s.M + i * s.B, s.B, s.level, i);
  }
  // Blocks of one word go through no level, so the final fold of ct_level has to happen here.
  if (s.M == 1) {
    for (uint64_t j = 0; j < N; ++j) out[j] = tf_fold(out[j], W{2 * q});
  }
  if (s.M >= 16) to_sixteen_order(out, N);
}

// Works in place and does not divide by N: the result keeps the factor N R, which the crt_scale
// constants of the set cancel.
template <class W>
void tf_inverse_portable(const TransformPrimeOf<W>& P, uint64_t N, W* data) {
  // This must use the same threshold of 16 as the forward transform, or the words would be read in
  // the wrong order.
  if (tf_block_length(N) >= 16) from_sixteen_order(data, N);
  if (N % 3 == 0) {
    const uint64_t M = N / 3;
    for (uint32_t f = 0; f < 3; ++f) gs_block(P, f, data + f * M, M, 0, 0);
    for (uint64_t k = 0; k < M; ++k)
      tf_radix3(data[k], data[k + M], data[k + 2 * M], P.omega_inverse, P.omega_inverse_shoup, P.q);
  } else {
    gs_block(P, 0, data, N, 0, 0);
  }
}

template <class W>
void tf_pointwise_portable(const TransformPrimeOf<W>& P, uint64_t n, W* z, const W* x, const W* y) {
  // Each index is read before it is written, so z may be the same array as x or y.
  for (uint64_t i = 0; i < n; ++i) z[i] = tf_mont(x[i], y[i], P.q, P.q_inverse);
}

// The template bodies are visible only in this source file, so both word widths are instantiated
// here for other units to link against.
template void tf_forward_portable(const TransformPrime&, uint64_t, uint32_t*, const uint32_t*, uint64_t);
template void tf_forward_portable(const TransformWidePrime&, uint64_t, uint64_t*, const uint32_t*, uint64_t);
template void tf_inverse_portable(const TransformPrime&, uint64_t, uint32_t*);
template void tf_inverse_portable(const TransformWidePrime&, uint64_t, uint64_t*);
template void tf_pointwise_portable(const TransformPrime&, uint64_t, uint32_t*, const uint32_t*, const uint32_t*);
template void tf_pointwise_portable(const TransformWidePrime&, uint64_t, uint64_t*, const uint64_t*, const uint64_t*);

// constinit guarantees initialisation at compile time, so the table can be used even during the
// start-up of other units.
constinit const TfPrimeKernels<uint32_t> tf_narrow_portable = {
    &tf_forward_portable<uint32_t>, &tf_inverse_portable<uint32_t>, &tf_pointwise_portable<uint32_t>, nullptr, nullptr, 0};
constinit const TfPrimeKernels<uint64_t> tf_wide_portable = {
    &tf_forward_portable<uint64_t>, &tf_inverse_portable<uint64_t>, &tf_pointwise_portable<uint64_t>, nullptr, nullptr, 0};

}  // namespace kelbo

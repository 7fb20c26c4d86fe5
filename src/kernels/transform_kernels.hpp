// The per-prime kernels behind the transform API: a portable form for both
// widths of primes, AVX2 and AVX-512 forms for narrow primes and an AVX-512
// IFMA form for the wide one, all giving the same words. Shared rules:
// - a forward transform of length N (admissible, <= the set's max_len) leaves
//   R * (the values of a at the N-th roots of unity) mod q in an order fixed by
//   the tables, every word below 2q;
// - a pointwise product of two such words keeps the factor R (Montgomery);
// - an inverse transform leaves N R * (the cyclic coefficients) mod q, every
//   word below 4q.
// A block whose twiddle is 1 (family 0, block 0) skips the product at levels
// of half length 8 and more, in every form. Where the blocks have 16 words or
// more, every 16 words of a spectrum are stored in tf_sixteen_order.
#pragma once
#include <cstdint>

#include "kernels/transform_set.hpp"
#include "kernels/transform_spread.hpp"

namespace kelbo {

// Word j of a stored 16-word group is value tf_sixteen_order[j] of the group
// in the order of the levels (the pairing of the vector kernels' last level).
inline constexpr uint8_t tf_sixteen_order[16] = {0, 4, 2, 6, 8, 12, 10, 14, 1, 5, 3, 7, 9, 13, 11, 15};

// out[0 .. N) := forward transform of a[0 .. la) padded with zeros (la <= N);
// out may not overlap a. W is uint32_t (narrow) or uint64_t (wide).
template <class W>
void tf_forward_portable(const TransformPrimeOf<W>& P, uint64_t N, W* out, const uint32_t* a, uint64_t la);
// data[0 .. N) := inverse transform of data, in place.
template <class W>
void tf_inverse_portable(const TransformPrimeOf<W>& P, uint64_t N, W* data);
// z[i] := x[i] y[i] R^-1 mod q for i < n; z may be x or y.
template <class W>
void tf_pointwise_portable(const TransformPrimeOf<W>& P, uint64_t n, W* z, const W* x, const W* y);
// z[i - lo] := coefficient i (lo <= i < hi) mod p from the k inverse-transformed
// blocks u + j * N, by Garner's recombination; z may not overlap u.
void tf_crt_portable(const TransformSet& set, uint32_t k, uint64_t N, const uint32_t* u, uint32_t* z, uint64_t lo,
                     uint64_t hi);
// The same for a wide set: u1 the wide prime's block, u2 and u3 the narrow
// ones (read when k reaches them).
void tf_wide_crt_portable(const TransformSet& set, uint32_t k, uint64_t N, const uint64_t* u1, const uint32_t* u2,
                          const uint32_t* u3, uint32_t* z, uint64_t lo, uint64_t hi);


// One part of a transform cut into parts for several threads
// (transform_team.cpp): the same butterflies as the whole kernels, in the
// order of their recursion, so that the parts of one step are independent.
// Passes and blocks act on block i of level t (n words) of family `family`;
// the forward steps (load, ct_*) write work, the inverse ones (gs_*,
// radix3_inverse) out, and a fused block reads work and K and writes out.
enum class TfUnitOp : uint8_t { load, ct_pass, gs_pass, ct_block, gs_block, fused_block, radix3_inverse };
template <class W>
struct TfUnitOf {
  TfUnitOp op = TfUnitOp::load;
  uint32_t radix = 4;    // passes: 2 or 4 (one or two levels)
  uint32_t family = 0;
  uint64_t t = 0, i = 0, n = 0;
  uint64_t k0 = 0, k1 = 0;  // the columns of a pass, a load or the three-point layer
  TfSpread s;               // where the forward levels start (load)
  uint64_t N = 0;
  W* work = nullptr;
  const W* K = nullptr;
  W* out = nullptr;
  const uint32_t* a = nullptr;  // the operand of a load
  uint64_t la = 0;
};
// The kernels of one width of primes in one form: a line of the table the
// transform API dispatches through (tf_form_kernels), chosen once with the
// set's form. product and unit are null where the form has no fused product
// or no kernels cut into parts (the portable form).
template <class W>
struct TfPrimeKernels {
  void (*forward)(const TransformPrimeOf<W>& P, uint64_t N, W* out, const uint32_t* a, uint64_t la);
  void (*inverse)(const TransformPrimeOf<W>& P, uint64_t N, W* data);
  void (*pointwise)(const TransformPrimeOf<W>& P, uint64_t n, W* z, const W* x, const W* y);
  // out := the inverse transform of forward(a) times K, term by term: the
  // forward, pointwise and inverse kernels one after the other (the same
  // words), run block by block; work (N words) takes the forward transform,
  // out is K or work.
  void (*product)(const TransformPrimeOf<W>& P, uint64_t N, const W* K, const uint32_t* a, uint64_t la, W* work,
                  W* out);
  void (*unit)(const TransformPrimeOf<W>& P, const TfUnitOf<W>& u);
  // The block length below which the radix-4 passes stop (their count's
  // parity picks the first pass of a block, so a team cuts the same way).
  uint64_t unit_base;
};

// One form's kernels: its narrow and wide primes' and their recombinations,
// and the length from which a team takes its transforms (0: never; a form's
// own measured crossover, transform_team.hpp).
struct TfFormKernels {
  const TfPrimeKernels<uint32_t>* narrow;
  const TfPrimeKernels<uint64_t>* wide;
  void (*crt)(const TransformSet& set, uint32_t k, uint64_t N, const uint32_t* u, uint32_t* z, uint64_t lo,
              uint64_t hi);
  void (*wide_crt)(const TransformSet& set, uint32_t k, uint64_t N, const uint64_t* u1, const uint32_t* u2,
                   const uint32_t* u3, uint32_t* z, uint64_t lo, uint64_t hi);
  uint64_t team_min_length;
};

// The table's line of a form (transform_forms.cpp).
const TfFormKernels& tf_form_kernels(TransformForm form);

// The lines of the portable form and of each vector form's primes: a lane
// type over the traversal of transform_traversal.hpp each.
extern const TfPrimeKernels<uint32_t> tf_narrow_portable;
extern const TfPrimeKernels<uint64_t> tf_wide_portable;
#if defined(__x86_64__)
extern const TfPrimeKernels<uint32_t> tf_narrow_avx2;    // transform_avx2.cpp
extern const TfPrimeKernels<uint32_t> tf_narrow_avx512;  // transform_avx512.cpp
extern const TfPrimeKernels<uint64_t> tf_wide_ifma;      // transform_ifma.cpp

// The element-wise steps of the vector forms.
void tf_pointwise_avx2(const TransformPrime& P, uint64_t n, uint32_t* z, const uint32_t* x, const uint32_t* y);
void tf_crt_avx2(const TransformSet& set, uint32_t k, uint64_t N, const uint32_t* u, uint32_t* z, uint64_t lo,
                 uint64_t hi);
void tf_pointwise_avx512(const TransformPrime& P, uint64_t n, uint32_t* z, const uint32_t* x, const uint32_t* y);
void tf_crt_avx512(const TransformSet& set, uint32_t k, uint64_t N, const uint32_t* u, uint32_t* z, uint64_t lo,
                   uint64_t hi);
void tf_pointwise_ifma(const TransformWidePrime& P, uint64_t n, uint64_t* z, const uint64_t* x, const uint64_t* y);
void tf_wide_crt_ifma(const TransformSet& set, uint32_t k, uint64_t N, const uint64_t* u1, const uint32_t* u2,
                      const uint32_t* u3, uint32_t* z, uint64_t lo, uint64_t hi);
#endif

// Garner's scales of length N for the first k primes, from the set's table:
// c[j] = (N R_j)^-1 times the inverse of the product of the primes before j,
// mod q_j, with companions.
struct TfCrtScale {
  uint32_t c[transform_prime_count], cs[transform_prime_count];
};
TfCrtScale tf_crt_scale(const TransformSet& set, uint32_t k, uint64_t N);
// The same over the primes of a wide set.
struct TfWideCrtScale {
  WideConstant c[transform_prime_count];
};
TfWideCrtScale tf_wide_crt_scale(const TransformSet& set, uint32_t k, uint64_t N);

}  // namespace kelbo

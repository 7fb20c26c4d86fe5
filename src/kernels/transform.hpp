// Exact products over GF(p), p < 2^31, by number-theoretic transforms modulo
// k word-size primes (see transform_set.hpp), and the transform-domain steps
// they are made of, for callers that keep spectra.
//
// A spectrum of length N holds k blocks of N words, block j for prime j; a
// word of the wide prime takes two 32-bit words of storage
// (transform_spectrum_words), and a spectrum starts on an 8-byte boundary.
// Its words are in an internal scaled form: spectra are only combined by
// transform_pointwise and read back by transform_inverse. N is an admissible
// length (transform_length) no larger than the set's max_len; k is at most
// the set's prime_count and, for an exact result, at least
// transform_primes_for(set, shorter_len). Nothing here allocates.
#pragma once
#include <cstdint>

#include "kernels/transform_set.hpp"
#include "kernels/transform_team.hpp"

namespace kelbo {

// Storage words of a spectrum of k primes of length N in the set.
inline uint64_t transform_spectrum_words(const TransformSet& set, uint32_t k, uint64_t N) {
  return transform_point_words(set.width, k) * N;
}
// The most storage words a spectrum of length N takes in any set (three
// primes of a wide set).
inline constexpr uint64_t transform_spectrum_words_max(uint64_t N) { return 4 * N; }

// spectra := the transforms of a[0 .. la) padded with zeros to N
// (la <= N, coefficients in [0, p)); spectra may not overlap a.
void transform_forward(const TransformSet& set, uint32_t k, uint64_t N, uint32_t* spectra, const uint32_t* a,
                       uint64_t la, const TransformTeam* team = nullptr);

// z := x * y term by term; z may be x or y.
void transform_pointwise(const TransformSet& set, uint32_t k, uint64_t N, uint32_t* z, const uint32_t* x,
                         const uint32_t* y);

// acc := acc + x * y term by term: a sum of pointwise products, which stands
// for the sum of their cyclic convolutions (exact where the set's primes
// cover the sum's coefficients, transform_primes_for of the summed shorter
// lengths); acc may not overlap x or y.
void transform_pointwise_add(const TransformSet& set, uint32_t k, uint64_t N, uint32_t* acc, const uint32_t* x,
                             const uint32_t* y);

// acc := kept * (the transform of a[0 .. la), la <= N), or acc + that
// where `add`: transform_forward and transform_pointwise(_add) one prime
// at a time, so that each prime's transform is still in cache when it is
// multiplied in; work holds transform_spectrum_words(set, k, N) words and
// may overlap neither acc nor kept nor a.
void transform_product_add(const TransformSet& set, uint32_t k, uint64_t N, uint32_t* acc, const uint32_t* kept,
                           const uint32_t* a, uint64_t la, uint32_t* work, bool add);

// z[i - lo] := coefficient i mod p of the cyclic convolution mod x^N - 1 that
// the spectra stand for, lo <= i < hi <= N; the spectra are overwritten; z
// (hi - lo words) may not overlap them.
void transform_inverse(const TransformSet& set, uint32_t k, uint64_t N, uint32_t* spectra, uint32_t* z, uint64_t lo,
                       uint64_t hi, const TransformTeam* team = nullptr);

// z[i - lo] := coefficient i mod p of the cyclic product mod x^N - 1 of
// a[0 .. la) (la <= N) and the kept spectra (not changed), lo <= i < hi <= N:
// transform_forward, transform_pointwise and transform_inverse in one, block
// by block; work holds transform_spectrum_words(set, k, N) words and may
// overlap neither kept nor a nor z.
void transform_product_by(const TransformSet& set, uint32_t k, uint64_t N, const uint32_t* kept, const uint32_t* a,
                          uint64_t la, uint32_t* work, uint32_t* z, uint64_t lo, uint64_t hi,
                          const TransformTeam* team = nullptr);

// The largest admissible length below len (0 when there is none).
uint64_t transform_length_below(uint64_t len);

// Products of at least this many coefficients may wrap (see below); wrapping
// pays at every length the transform takes (BM_TransformMul, degrees 64 to
// 280 of kelbo_bench_transform).
inline constexpr uint64_t transform_wrap_min = 64;

// The cyclic length a product of operands of la and lb coefficients takes:
// transform_length(la + lb - 1), or the admissible length N' below it when
// the e = la + lb - 1 - N' coefficients that wrap around are few (e <= N'/8,
// e <= la, lb <= N'): they are the top of the product of the top e
// coefficients of a and b, taken apart.
uint64_t transform_product_length(uint64_t la, uint64_t lb);

// z[0 .. e) := coefficients e - 1 .. 2e - 2 of a * b, for e coefficients of
// each: what wraps around when a product is taken modulo x^N - 1, N e short
// of its length, from the top e coefficients of its operands. scratch holds
// transform_wrapped_top_words(e) words (none below 48; at most N'/4 + 6N'/4
// for e <= N'/8, N' admissible).
uint64_t transform_wrapped_top_words(uint64_t e);
void transform_wrapped_top(uint32_t* z, const uint32_t* a, const uint32_t* b, uint64_t e, const TransformSet& set,
                           uint32_t* scratch, const TransformTeam* team = nullptr);

// Scratch words mul_transform needs for operands of la and lb coefficients
// (nondecreasing in la + lb).
uint64_t mul_transform_scratch_words(uint64_t la, uint64_t lb);

// z[0 .. la + lb - 1) := a * b mod p (nothing when la or lb is 0), with
// transform_length(la + lb - 1) <= set.max_len and the set's primes enough for
// min(la, lb) (transform_primes_for); z may not overlap a, b or scratch
// (mul_transform_scratch_words(la, lb) words). A squaring (a == b, la == lb)
// transforms once. With a team (transform_team.hpp), long transforms are
// cut into parts among its threads; the words are the same.
void mul_transform(uint32_t* z, const uint32_t* a, uint64_t la, const uint32_t* b, uint64_t lb,
                   const TransformSet& set, uint32_t* scratch, const TransformTeam* team = nullptr);

}  // namespace kelbo

// Elimination steps on AVX2 lanes: four coefficients a vector, the products
// in 64-bit lanes and their sums reduced in vector lanes.
#include "kernels/euclid_lanes.hpp"

namespace kelbo {

bool euclid_lanes_fit(const Field& F) {
  const uint64_t top = static_cast<uint64_t>(F.p - 1) * (F.p - 1);
  // The longest sum formed below has three products of residues, each at most top, so this bound
  // keeps it under 2^52. p = 65521 passes, its top being about 2^32; p = 2^31 - 1 does not, with
  // top near 2^62.
  return top <= ((uint64_t{1} << 52) - 1) / 3;
}

}  // namespace kelbo

#if defined(__x86_64__)
#include <immintrin.h>

#include "kernels/row_sums_avx2.hpp"

namespace kelbo {

__attribute__((target("avx2"))) void euclid_eliminate_avx2(const Field& F, uint32_t* r, const uint32_t* u,
                                                          uint32_t len, uint32_t s, uint32_t t) {
  const __m256i sv = _mm256_set1_epi64x(s), tv = _mm256_set1_epi64x(t);
  // Read before the loop because the first store overwrites r[0 .. 3]; this happens even for len =
  // 0.
  __m128i cur = _mm_loadu_si128(reinterpret_cast<const __m128i*>(r));
  for (uint32_t j = 0; j < len; j += 4) {
    const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(r + j + 4));
    // For j = 0, cur holds r[0 .. 3] and next r[4 .. 7]; dropping one word of four bytes leaves
    // r[1 .. 4].
    const __m128i moved = _mm_alignr_epi8(next, cur, 4);  // r[j + 1 .. j + 4]
    const __m128i uj = _mm_loadu_si128(reinterpret_cast<const __m128i*>(u + j + 1));
    // _mm256_mul_epu32 multiplies the low 32 bits of each 64-bit lane, hence the widening of every
    // word first.
    const __m256i x = _mm256_add_epi64(_mm256_mul_epu32(sv, _mm256_cvtepu32_epi64(moved)),
                                       _mm256_mul_epu32(tv, _mm256_cvtepu32_epi64(uj)));
    // Stores four words even in the last pass: len = 5 writes r[0 .. 7].
    _mm_storeu_si128(reinterpret_cast<__m128i*>(r + j), row_sums::reduce_lanes(F, x));
    // Carries the old r[j + 4 .. j + 7] on, since the next pass stores over them.
    cur = next;
  }
}

// Folds two single steps with the same u into one reduction: (s1, t1) then (s2, t2) give a = s1
// s2, b = s2 t1, c = t2, all mod p. With p = 7, (2, 3) then (4, 5) give a = 1, b = 5, c = 5.
__attribute__((target("avx2"))) void euclid_eliminate2_avx2(const Field& F, uint32_t* r, const uint32_t* u,
                                                           uint32_t len, uint32_t a, uint32_t b, uint32_t c) {
  const __m256i av = _mm256_set1_epi64x(a), bv = _mm256_set1_epi64x(b), cv = _mm256_set1_epi64x(c);
  __m128i cur = _mm_loadu_si128(reinterpret_cast<const __m128i*>(r));
  for (uint32_t j = 0; j < len; j += 4) {
    const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(r + j + 4));
    // Eight bytes are two words, the shift of both steps together.
    const __m128i moved = _mm_alignr_epi8(next, cur, 8);  // r[j + 2 .. j + 5]
    const __m128i u1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(u + j + 1));
    const __m128i u2 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(u + j + 2));
    const __m256i x = _mm256_add_epi64(
        _mm256_add_epi64(_mm256_mul_epu32(av, _mm256_cvtepu32_epi64(moved)), _mm256_mul_epu32(bv, _mm256_cvtepu32_epi64(u2))),
        _mm256_mul_epu32(cv, _mm256_cvtepu32_epi64(u1)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(r + j), row_sums::reduce_lanes(F, x));
    cur = next;
  }
}

__attribute__((target("avx2"))) void euclid_combine_avx2(const Field& F, uint32_t* x, const uint32_t* y,
                                                        const uint32_t* z, uint32_t len, uint32_t a, uint32_t b,
                                                        uint32_t c) {
  const __m256i av = _mm256_set1_epi64x(a), bv = _mm256_set1_epi64x(b), cv = _mm256_set1_epi64x(c);
  uint32_t i = 0;
  // Stops before a partial vector, so nothing past len is touched: len = 10 takes two vectors and
  // leaves x[8] and x[9] to the scalar loop.
  for (; i + 4 <= len; i += 4) {
    const __m128i xi = _mm_loadu_si128(reinterpret_cast<const __m128i*>(x + i));
    const __m128i yi = _mm_loadu_si128(reinterpret_cast<const __m128i*>(y + i));
    const __m128i zi = _mm_loadu_si128(reinterpret_cast<const __m128i*>(z + i));
    const __m256i v = _mm256_add_epi64(
        _mm256_add_epi64(_mm256_mul_epu32(av, _mm256_cvtepu32_epi64(xi)), _mm256_mul_epu32(bv, _mm256_cvtepu32_epi64(yi))),
        _mm256_mul_epu32(cv, _mm256_cvtepu32_epi64(zi)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(x + i), row_sums::reduce_lanes(F, v));
  }
  // The casts widen before multiplying; a 32-bit product would wrap.
  for (; i < len; ++i) x[i] = field_reduce(F, uint64_t{a} * x[i] + uint64_t{b} * y[i] + uint64_t{c} * z[i]);
}

}  // namespace kelbo
#else
namespace kelbo {
// Never called: CpuFeatures::avx2 stays off where the processor has no AVX2.
void euclid_eliminate_avx2(const Field&, uint32_t*, const uint32_t*, uint32_t, uint32_t, uint32_t) {}
void euclid_eliminate2_avx2(const Field&, uint32_t*, const uint32_t*, uint32_t, uint32_t, uint32_t, uint32_t) {}
void euclid_combine_avx2(const Field&, uint32_t*, const uint32_t*, const uint32_t*, uint32_t, uint32_t, uint32_t,
                         uint32_t) {}
}  // namespace kelbo
#endif

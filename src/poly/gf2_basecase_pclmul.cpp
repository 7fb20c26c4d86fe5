// Carry-less products by PCLMULQDQ: the schoolbook base case sums the 128-bit
// products that reach each pair of output words in registers and adds them
// to the output once.
#if defined(__x86_64__)
#include <immintrin.h>

#include "poly/gf2_basecase.hpp"

namespace kelbo {

namespace {

__attribute__((target("pclmul,sse4.1"))) inline __m128i clmul(uint64_t a, uint64_t b) {
  return _mm_clmulepi64_si128(_mm_cvtsi64_si128(static_cast<long long>(a)),
                              _mm_cvtsi64_si128(static_cast<long long>(b)), 0x00);
}

__attribute__((target("pclmul,sse4.1"))) inline uint64_t low(__m128i x) {
  return static_cast<uint64_t>(_mm_cvtsi128_si64(x));
}

__attribute__((target("pclmul,sse4.1"))) inline uint64_t high(__m128i x) {
  return static_cast<uint64_t>(_mm_extract_epi64(x, 1));
}

}  // namespace

__attribute__((target("pclmul,sse4.1"))) uint64_t gf2_clmul_word_pclmul(uint64_t a, uint64_t b, uint64_t* hi) {
  const __m128i p = clmul(a, b);
  *hi = high(p);
  return low(p);
}

namespace {

constexpr std::size_t chunk = 64;  // words of b per pass, kept padded on the stack

// z[0, na + nb) := a * b (add: z += a * b) for 1 <= nb <= chunk, two output
// words at a time: e sums a[i] b[k-i] (words k, k+1), o sums a[i] b[k-i+1]
// (words k+1, k+2); o's top word is carried into the next pair.
template <bool add>
__attribute__((target("pclmul,sse4.1"))) void mul_chunk(uint64_t* z, const uint64_t* a, std::size_t na,
                                                       const uint64_t* b, std::size_t nb) {
  uint64_t bp[chunk + 2];  // b between a zero word on each side
  bp[0] = 0;
  for (std::size_t j = 0; j < nb; ++j) bp[1 + j] = b[j];
  bp[nb + 1] = 0;
  const std::size_t nz = na + nb;
  uint64_t carry = 0;
  for (std::size_t k = 0; k < nz; k += 2) {
    const std::size_t i0 = k + 1 > nb ? k + 1 - nb : 0;
    const std::size_t i1 = k + 1 < na ? k + 1 : na - 1;
    __m128i e = _mm_setzero_si128(), o = e;
    for (std::size_t i = i0; i <= i1; ++i) {
      const __m128i A = _mm_cvtsi64_si128(static_cast<long long>(a[i]));
      const __m128i B = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bp + 1 + k - i));
      e = _mm_xor_si128(e, _mm_clmulepi64_si128(A, B, 0x00));
      o = _mm_xor_si128(o, _mm_clmulepi64_si128(A, B, 0x10));
    }
    const uint64_t w0 = low(e) ^ carry, w1 = high(e) ^ low(o);
    carry = high(o);
    z[k] = add ? z[k] ^ w0 : w0;
    // The product has nz words: a pair's word past them is zero.
    if (k + 1 < nz) z[k + 1] = add ? z[k + 1] ^ w1 : w1;
  }
}

}  // namespace

void gf2_mul_basecase_pclmul(uint64_t* z, const uint64_t* a, std::size_t na, const uint64_t* b, std::size_t nb) {
  if (na < nb) {
    const uint64_t* t = a;
    a = b;
    b = t;
    const std::size_t n = na;
    na = nb;
    nb = n;
  }
  const std::size_t first = nb < chunk ? nb : chunk;
  mul_chunk<false>(z, a, na, b, first);
  for (std::size_t i = na + first; i < na + nb; ++i) z[i] = 0;
  for (std::size_t o = first; o < nb; o += chunk) mul_chunk<true>(z + o, a, na, b + o, nb - o < chunk ? nb - o : chunk);
}

__attribute__((target("pclmul,sse4.1"))) void gf2_sqr_pclmul(uint64_t* z, const uint64_t* a, std::size_t na) {
  for (std::size_t i = na; i-- > 0;) {
    const __m128i p = clmul(a[i], a[i]);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(z + 2 * i), p);
  }
}

__attribute__((target("pclmul,sse4.1"))) void gf2_mul2_word_pclmul(uint64_t* z, uint64_t u, const uint64_t* a,
                                                                  uint64_t w, const uint64_t* b, std::size_t n) {
  const __m128i U = _mm_cvtsi64_si128(static_cast<long long>(u));
  const __m128i W = _mm_cvtsi64_si128(static_cast<long long>(w));
  uint64_t carry = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const __m128i p = _mm_xor_si128(_mm_clmulepi64_si128(U, _mm_cvtsi64_si128(static_cast<long long>(a[i])), 0x00),
                                    _mm_clmulepi64_si128(W, _mm_cvtsi64_si128(static_cast<long long>(b[i])), 0x00));
    z[i] = low(p) ^ carry;
    carry = high(p);
  }
  z[n] = carry;
}

}  // namespace kelbo

#endif  // __x86_64__

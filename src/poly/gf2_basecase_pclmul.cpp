// Carry-less products by PCLMULQDQ: the schoolbook base case sums each output
// column's 128-bit products and passes the high half on to the next column.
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

__attribute__((target("pclmul,sse4.1"))) void gf2_mul_basecase_pclmul(uint64_t* z, const uint64_t* a, std::size_t na,
                                                                     const uint64_t* b, std::size_t nb) {
  if (na < nb) {
    const uint64_t* t = a;
    a = b;
    b = t;
    const std::size_t n = na;
    na = nb;
    nb = n;
  }
  // Column k sums a[i] b[k - i]; pairs of a's words come in one load, the
  // matching pair of b's words (in the other order) in another.
  uint64_t carry = 0;
  for (std::size_t k = 0; k + 1 < na + nb; ++k) {
    const std::size_t i0 = k + 1 > nb ? k + 1 - nb : 0;
    const std::size_t i1 = k < na - 1 ? k : na - 1;  // last i, inclusive
    __m128i acc0 = _mm_setzero_si128(), acc1 = acc0;
    std::size_t i = i0;
    for (; i + 1 <= i1; i += 2) {
      const __m128i A = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + i));
      const __m128i B = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + (k - i - 1)));
      acc0 = _mm_xor_si128(acc0, _mm_clmulepi64_si128(A, B, 0x10));  // a[i] b[k-i]
      acc1 = _mm_xor_si128(acc1, _mm_clmulepi64_si128(A, B, 0x01));  // a[i+1] b[k-i-1]
    }
    if (i == i1) acc0 = _mm_xor_si128(acc0, clmul(a[i], b[k - i]));
    acc0 = _mm_xor_si128(acc0, acc1);
    z[k] = low(acc0) ^ carry;
    carry = high(acc0);
  }
  z[na + nb - 1] = carry;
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

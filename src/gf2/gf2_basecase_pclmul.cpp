// Carry-less products by PCLMULQDQ. The schoolbook base case works on 128-bit
// digits: each digit product takes three carry-less products (Karatsuba on
// the two halves), and the three sums are kept apart and combined once per
// output digit, since the combination is linear.
#if defined(__x86_64__)
#include <immintrin.h>

#include "gf2/gf2_basecase.hpp"
#include "gf2/gf2_basecase_chunks.hpp"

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

constexpr std::size_t chunk = 64;  // words of each operand per pass (even), copied to the stack

// z[0, na + nb) := a * b (add: z += a * b) for 1 <= na, nb <= chunk, over
// 128-bit digits: for output digit K, lo, hi and mid sum, over digits I of a
// and J = K - I of b, lo(A_I) lo(B_J), hi(A_I) hi(B_J) and (lo + hi)(A_I)
// (lo + hi)(B_J); the digit product is lo + x^64 (mid + lo + hi) + x^128 hi.
template <bool add>
__attribute__((target("pclmul,sse4.1"))) void mul_chunk(uint64_t* z, const uint64_t* a, std::size_t na,
                                                        const uint64_t* b, std::size_t nb) {
  const std::size_t da = (na + 1) / 2, db = (nb + 1) / 2;  // digits
  alignas(16) uint64_t ap[chunk + 2], bp[chunk + 2], as[chunk / 2 + 1], bs[chunk / 2 + 1];
  for (std::size_t i = 0; i < 2 * da; ++i) ap[i] = i < na ? a[i] : 0;
  for (std::size_t j = 0; j < 2 * db; ++j) bp[j] = j < nb ? b[j] : 0;
  for (std::size_t I = 0; I < da; ++I) as[I] = ap[2 * I] ^ ap[2 * I + 1];
  for (std::size_t J = 0; J < db; ++J) bs[J] = bp[2 * J] ^ bp[2 * J + 1];
  const std::size_t nz = na + nb, nd = da + db - 1;
  uint64_t c0 = 0, c1 = 0;  // words 2K, 2K+1 from digit K-1
  for (std::size_t K = 0; K < nd; ++K) {
    const std::size_t I0 = K + 1 > db ? K + 1 - db : 0;
    const std::size_t I1 = K < da ? K : da - 1;
    __m128i lo = _mm_setzero_si128(), hi = lo, mid = lo;
    for (std::size_t I = I0; I <= I1; ++I) {
      const __m128i A = _mm_load_si128(reinterpret_cast<const __m128i*>(ap + 2 * I));
      const __m128i B = _mm_load_si128(reinterpret_cast<const __m128i*>(bp + 2 * (K - I)));
      lo = _mm_xor_si128(lo, _mm_clmulepi64_si128(A, B, 0x00));
      hi = _mm_xor_si128(hi, _mm_clmulepi64_si128(A, B, 0x11));
      mid = _mm_xor_si128(mid, clmul(as[I], bs[K - I]));
    }
    mid = _mm_xor_si128(mid, _mm_xor_si128(lo, hi));
    const uint64_t w0 = low(lo) ^ c0, w1 = high(lo) ^ low(mid) ^ c1;
    c0 = low(hi) ^ high(mid);
    c1 = high(hi);
    const std::size_t t = 2 * K;
    z[t] = add ? z[t] ^ w0 : w0;
    if (t + 1 < nz) z[t + 1] = add ? z[t + 1] ^ w1 : w1;
  }
  // The top two words, where the product reaches them.
  const std::size_t t = 2 * nd;
  if (t < nz) z[t] = add ? z[t] ^ c0 : c0;
  if (t + 1 < nz) z[t + 1] = add ? z[t + 1] ^ c1 : c1;
}

}  // namespace

void gf2_mul_basecase_pclmul(uint64_t* z, const uint64_t* a, std::size_t na, const uint64_t* b, std::size_t nb) {
  gf2_mul_in_chunks<chunk>(z, a, na, b, nb, [](auto add, auto... x) { mul_chunk<decltype(add)::value>(x...); });
}

__attribute__((target("pclmul,sse4.1"))) void gf2_sqr_pclmul(uint64_t* z, const uint64_t* a, std::size_t na) {
  for (std::size_t i = na; i-- > 0;) {
    const __m128i p = clmul(a[i], a[i]);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(z + 2 * i), p);
  }
}

__attribute__((target("pclmul,sse4.1"))) void gf2_mat2_word_pclmul(uint64_t* t, uint64_t* u, const Gf2WordMatrix& m,
                                                                   const uint64_t* a, const uint64_t* b,
                                                                   std::size_t n) {
  // Low words the first row's multipliers, high words the second's.
  const __m128i U = _mm_set_epi64x(static_cast<long long>(m.uy), static_cast<long long>(m.ux));
  const __m128i W = _mm_set_epi64x(static_cast<long long>(m.wy), static_cast<long long>(m.wx));
  uint64_t ct = 0, cu = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const __m128i A = _mm_cvtsi64_si128(static_cast<long long>(a[i]));
    const __m128i B = _mm_cvtsi64_si128(static_cast<long long>(b[i]));
    const __m128i pt = _mm_xor_si128(_mm_clmulepi64_si128(U, A, 0x00), _mm_clmulepi64_si128(W, B, 0x00));
    const __m128i pu = _mm_xor_si128(_mm_clmulepi64_si128(U, A, 0x01), _mm_clmulepi64_si128(W, B, 0x01));
    t[i] = low(pt) ^ ct;
    u[i] = low(pu) ^ cu;
    ct = high(pt);
    cu = high(pu);
  }
  t[n] = ct;
  u[n] = cu;
}

}  // namespace kelbo

#endif  // __x86_64__

// The schoolbook base case and the gcd's matrix rows by VPCLMULQDQ on
// 256-bit registers. The base case works over 128-bit digits: each digit
// product takes three carry-less products (Karatsuba on the two halves), and
// the three sums are kept apart and combined once per output digit, since the
// combination is linear.
#if defined(__x86_64__)
#include <immintrin.h>

#include "gf2/gf2_basecase.hpp"
#include "gf2/gf2_basecase_chunks.hpp"

namespace kelbo {

namespace {

constexpr std::size_t chunk = 64;  // words of each operand per pass (even), copied to the stack

// z[0, na + nb) := a * b (add: z += a * b) for 1 <= na, nb <= chunk. For
// output digits K and K+1 (one per 128-bit lane), lo, hi and mid sum, over
// digits I of a and J = K - I (J + 1) of b, lo(A_I) lo(B_J), hi(A_I) hi(B_J)
// and (lo + hi)(A_I) (lo + hi)(B_J).
template <bool add>
__attribute__((target("pclmul,vpclmulqdq,avx2,sse4.1"))) void mul_chunk(uint64_t* z, const uint64_t* a, std::size_t na,
                                                                        const uint64_t* b, std::size_t nb) {
  const std::size_t da = (na + 1) / 2, db = (nb + 1) / 2;  // digits
  alignas(32) uint64_t ap[chunk + 2], as[chunk / 2 + 1];
  // b's digits -1 .. db, the outer two zero; bs holds each digit's half sum
  // in the low word of its 128-bit slot.
  alignas(32) uint64_t bp[chunk + 6], bs[chunk + 6];
  for (std::size_t i = 0; i < 2 * da; ++i) ap[i] = i < na ? a[i] : 0;
  for (std::size_t I = 0; I < da; ++I) as[I] = ap[2 * I] ^ ap[2 * I + 1];
  for (std::size_t j = 0; j < 2 * db + 4; ++j) bp[j] = 0;
  for (std::size_t j = 0; j < nb; ++j) bp[2 + j] = b[j];
  for (std::size_t J = 0; J < db + 2; ++J) {
    bs[2 * J] = bp[2 * J] ^ bp[2 * J + 1];
    bs[2 * J + 1] = 0;
  }
  const std::size_t nz = na + nb, nd = da + db;
  uint64_t c0 = 0, c1 = 0;  // words 2K, 2K+1 from the previous pair of digits
  for (std::size_t K = 0; K < nd; K += 2) {
    const std::size_t I0 = K + 1 > db ? K + 1 - db : 0;
    const std::size_t I1 = K + 1 < da ? K + 1 : da - 1;
    __m256i lo = _mm256_setzero_si256(), hi = lo, mid = lo;
    for (std::size_t I = I0; I <= I1; ++I) {
      const __m256i A = _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(ap + 2 * I)));
      const __m256i S = _mm256_set1_epi64x(static_cast<long long>(as[I]));
      const std::size_t j = 2 * (K - I + 1);  // slot of digit K - I in bp and bs
      const __m256i B = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bp + j));
      const __m256i T = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bs + j));
      lo = _mm256_xor_si256(lo, _mm256_clmulepi64_epi128(A, B, 0x00));
      hi = _mm256_xor_si256(hi, _mm256_clmulepi64_epi128(A, B, 0x11));
      mid = _mm256_xor_si256(mid, _mm256_clmulepi64_epi128(S, T, 0x00));
    }
    mid = _mm256_xor_si256(mid, _mm256_xor_si256(lo, hi));
    alignas(32) uint64_t L[4], H[4], M[4];
    _mm256_store_si256(reinterpret_cast<__m256i*>(L), lo);
    _mm256_store_si256(reinterpret_cast<__m256i*>(H), hi);
    _mm256_store_si256(reinterpret_cast<__m256i*>(M), mid);
    // Digit K's product is L0 + x^64 M0 + x^128 H0 (128-bit parts), digit K+1's
    // the same two words higher.
    const uint64_t w[4] = {L[0] ^ c0, L[1] ^ M[0] ^ c1, H[0] ^ M[1] ^ L[2], H[1] ^ L[3] ^ M[2]};
    c0 = H[2] ^ M[3];
    c1 = H[3];
    const std::size_t t = 2 * K;
    if (t + 4 <= nz) {
      for (std::size_t v = 0; v < 4; ++v) z[t + v] = add ? z[t + v] ^ w[v] : w[v];
    } else {
      // The product has nz words: the digits' words past them are zero.
      for (std::size_t v = 0; t + v < nz; ++v) z[t + v] = add ? z[t + v] ^ w[v] : w[v];
    }
  }
}

}  // namespace

void gf2_mul_basecase_vpclmul(uint64_t* z, const uint64_t* a, std::size_t na, const uint64_t* b, std::size_t nb) {
  gf2_mul_in_chunks<chunk>(z, a, na, b, nb, [](auto add, auto... x) { mul_chunk<decltype(add)::value>(x...); });
}

namespace {

// Block words k .. k+3 from e (words k .. k+3) and o (words k+1 .. k+4), with
// the word carried in from the block below; the carry out is o's top word.
__attribute__((target("pclmul,vpclmulqdq,avx2,sse4.1"))) inline __m256i fold(__m256i e, __m256i o, __m256i& carry) {
  const __m256i rot = _mm256_permute4x64_epi64(o, 0x93);  // o3 o0 o1 o2
  const __m256i w = _mm256_xor_si256(e, _mm256_blend_epi32(rot, carry, 0x03));
  carry = _mm256_blend_epi32(_mm256_setzero_si256(), rot, 0x03);
  return w;
}

}  // namespace

__attribute__((target("pclmul,vpclmulqdq,avx2,sse4.1"))) void gf2_mat2_word_vpclmul(uint64_t* t, uint64_t* u,
                                                                                    const Gf2WordMatrix& m,
                                                                                    const uint64_t* a,
                                                                                    const uint64_t* b, std::size_t n) {
  // In each 128-bit lane: low word the first row's multiplier, high word the second's.
  const __m256i U = _mm256_set_epi64x(static_cast<long long>(m.uy), static_cast<long long>(m.ux),
                                      static_cast<long long>(m.uy), static_cast<long long>(m.ux));
  const __m256i W = _mm256_set_epi64x(static_cast<long long>(m.wy), static_cast<long long>(m.wx),
                                      static_cast<long long>(m.wy), static_cast<long long>(m.wx));
  __m256i ct = _mm256_setzero_si256(), cu = ct;
  std::size_t i = 0;
  for (; i + 4 <= n; i += 4) {
    const __m256i A = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + i));
    const __m256i B = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + i));
    // imm bit 0 picks the row, bit 4 the even or odd word of each lane.
    const __m256i te = _mm256_xor_si256(_mm256_clmulepi64_epi128(U, A, 0x00), _mm256_clmulepi64_epi128(W, B, 0x00));
    const __m256i to = _mm256_xor_si256(_mm256_clmulepi64_epi128(U, A, 0x10), _mm256_clmulepi64_epi128(W, B, 0x10));
    const __m256i ue = _mm256_xor_si256(_mm256_clmulepi64_epi128(U, A, 0x01), _mm256_clmulepi64_epi128(W, B, 0x01));
    const __m256i uo = _mm256_xor_si256(_mm256_clmulepi64_epi128(U, A, 0x11), _mm256_clmulepi64_epi128(W, B, 0x11));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(t + i), fold(te, to, ct));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(u + i), fold(ue, uo, cu));
  }
  // The last words one at a time, carries in the low words.
  const __m128i U1 = _mm256_castsi256_si128(U), W1 = _mm256_castsi256_si128(W);
  uint64_t ctw = static_cast<uint64_t>(_mm_cvtsi128_si64(_mm256_castsi256_si128(ct)));
  uint64_t cuw = static_cast<uint64_t>(_mm_cvtsi128_si64(_mm256_castsi256_si128(cu)));
  for (; i < n; ++i) {
    const __m128i A = _mm_cvtsi64_si128(static_cast<long long>(a[i]));
    const __m128i B = _mm_cvtsi64_si128(static_cast<long long>(b[i]));
    const __m128i pt = _mm_xor_si128(_mm_clmulepi64_si128(U1, A, 0x00), _mm_clmulepi64_si128(W1, B, 0x00));
    const __m128i pu = _mm_xor_si128(_mm_clmulepi64_si128(U1, A, 0x01), _mm_clmulepi64_si128(W1, B, 0x01));
    t[i] = static_cast<uint64_t>(_mm_cvtsi128_si64(pt)) ^ ctw;
    u[i] = static_cast<uint64_t>(_mm_cvtsi128_si64(pu)) ^ cuw;
    ctw = static_cast<uint64_t>(_mm_extract_epi64(pt, 1));
    cuw = static_cast<uint64_t>(_mm_extract_epi64(pu, 1));
  }
  t[n] = ctw;
  u[n] = cuw;
}

}  // namespace kelbo

#endif  // __x86_64__

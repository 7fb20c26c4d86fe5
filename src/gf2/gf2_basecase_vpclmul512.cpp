// The schoolbook base case by VPCLMULQDQ on 512-bit registers: four output
// digits of 128 bits at a time, one per lane. As in the 256-bit form each
// digit product takes three carry-less products (Karatsuba on the two
// halves), and the three sums are kept apart and combined once per group of
// output digits; the combination shifts the high and middle sums up by
// two and one words across the lanes, the words shifted out of the top going
// into the next group.
#if defined(__x86_64__)
// GCC 12 makes the undefined operands of its AVX-512 intrinsics from
// themselves, which -W(maybe-)uninitialized reports wherever they are
// inlined.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"
#endif
#include <immintrin.h>
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

#include "gf2/gf2_basecase.hpp"
#include "gf2/gf2_basecase_chunks.hpp"

namespace kelbo {

namespace {

constexpr std::size_t chunk = 64;  // words of each operand per pass (even), copied to the stack
constexpr std::size_t front = 6;   // zero words below b's digit 0: digits -3 .. -1

#define KELBO_TARGET_512 __attribute__((target("pclmul,vpclmulqdq,avx512f,avx512dq,avx512bw,avx2,sse4.1")))

// z[0, na + nb) := a * b (add: z += a * b) for 1 <= na, nb <= chunk. For
// output digits K .. K+3, lo, hi and mid sum, over digits I of a and J = K +
// L - I of b (lane L), lo(A_I) lo(B_J), hi(A_I) hi(B_J) and (lo + hi)(A_I)
// (lo + hi)(B_J).
template <bool add>
KELBO_TARGET_512 void mul_chunk(uint64_t* z, const uint64_t* a, std::size_t na, const uint64_t* b, std::size_t nb) {
  const std::size_t da = (na + 1) / 2, db = (nb + 1) / 2;  // digits
  alignas(64) uint64_t ap[chunk + 2], as[chunk / 2 + 1];
  // b's digits -3 .. db + 2, the outer ones zero; bs holds each digit's half
  // sum in the low word of its 128-bit slot.
  alignas(64) uint64_t bp[chunk + 2 * front + 2], bs[chunk + 2 * front + 2];
  for (std::size_t i = 0; i < 2 * da; ++i) ap[i] = i < na ? a[i] : 0;
  for (std::size_t I = 0; I < da; ++I) as[I] = ap[2 * I] ^ ap[2 * I + 1];
  const std::size_t nbp = 2 * db + 2 * front;
  for (std::size_t j = 0; j < nbp; ++j) bp[j] = 0;
  for (std::size_t j = 0; j < nb; ++j) bp[front + j] = b[j];
  for (std::size_t J = 0; 2 * J < nbp; ++J) {
    bs[2 * J] = bp[2 * J] ^ bp[2 * J + 1];
    bs[2 * J + 1] = 0;
  }
  const std::size_t nz = na + nb;
  __m512i carry_hi = _mm512_setzero_si512(), carry_mid = carry_hi;
  for (std::size_t K = 0; 2 * K < nz; K += 4) {
    // Digits I of a that meet a digit of b in one of the four lanes.
    const std::size_t I0 = K + 1 > db ? K + 1 - db : 0;
    const std::size_t I1 = K + 3 < da ? K + 3 : da - 1;
    __m512i lo = _mm512_setzero_si512(), hi = lo, mid = lo;
    for (std::size_t I = I0; I <= I1; ++I) {
      const __m512i A = _mm512_broadcast_i64x2(_mm_load_si128(reinterpret_cast<const __m128i*>(ap + 2 * I)));
      const __m512i S = _mm512_set1_epi64(static_cast<long long>(as[I]));
      const std::size_t j = 2 * (K - I) + front;  // slot of digit K - I in bp and bs
      const __m512i B = _mm512_loadu_si512(bp + j);
      const __m512i T = _mm512_loadu_si512(bs + j);
      lo = _mm512_xor_si512(lo, _mm512_clmulepi64_epi128(A, B, 0x00));
      hi = _mm512_xor_si512(hi, _mm512_clmulepi64_epi128(A, B, 0x11));
      mid = _mm512_xor_si512(mid, _mm512_clmulepi64_epi128(S, T, 0x00));
    }
    mid = _mm512_ternarylogic_epi64(mid, lo, hi, 0x96);
    // Digit K+L's product is lo_L + x^64 mid_L + x^128 hi_L: hi goes up two
    // words, mid one, each with the top words of the group below.
    __m512i w = _mm512_ternarylogic_epi64(lo, _mm512_alignr_epi64(hi, carry_hi, 6),
                                          _mm512_alignr_epi64(mid, carry_mid, 7), 0x96);
    carry_hi = hi;
    carry_mid = mid;
    const std::size_t t = 2 * K;
    const __mmask8 keep = t + 8 <= nz ? __mmask8(0xFF) : __mmask8((1u << (nz - t)) - 1);
    if (add) w = _mm512_xor_si512(w, _mm512_maskz_loadu_epi64(keep, z + t));
    _mm512_mask_storeu_epi64(z + t, keep, w);
  }
}

}  // namespace

void gf2_mul_basecase_vpclmul512(uint64_t* z, const uint64_t* a, std::size_t na, const uint64_t* b, std::size_t nb) {
  gf2_mul_in_chunks<chunk>(z, a, na, b, nb, [](auto add, auto... x) { mul_chunk<decltype(add)::value>(x...); });
}

}  // namespace kelbo

#endif  // __x86_64__

// The schoolbook base case by VPCLMULQDQ on 256-bit registers: four products
// per instruction pair, summed in registers for four output words at a time.
#if defined(__x86_64__)
#include <immintrin.h>

#include "poly/gf2_basecase.hpp"

namespace kelbo {

namespace {

constexpr std::size_t chunk = 64;  // words of b per pass, kept padded on the stack

// z[0, na + nb) := a * b (add: z += a * b) for 1 <= nb <= chunk. For output
// words k .. k+3, e sums a[i] (b[k-i], b[k-i+2]) (words k .. k+3) and o sums
// a[i] (b[k-i+1], b[k-i+3]) (words k+1 .. k+4); o's top word is carried into
// the next block.
template <bool add>
__attribute__((target("vpclmulqdq,avx2"))) void mul_chunk(uint64_t* z, const uint64_t* a, std::size_t na,
                                                         const uint64_t* b, std::size_t nb) {
  uint64_t bp[chunk + 6];  // b between three zero words on each side
  for (std::size_t j = 0; j < 3; ++j) bp[j] = bp[nb + 3 + j] = 0;
  for (std::size_t j = 0; j < nb; ++j) bp[3 + j] = b[j];
  const std::size_t nz = na + nb;
  __m256i carry = _mm256_setzero_si256();  // in word 0
  for (std::size_t k = 0; k < nz; k += 4) {
    const std::size_t i0 = k + 1 > nb ? k + 1 - nb : 0;
    const std::size_t i1 = k + 3 < na ? k + 3 : na - 1;
    __m256i e = _mm256_setzero_si256(), o = e;
    for (std::size_t i = i0; i <= i1; ++i) {
      const __m256i A = _mm256_set1_epi64x(static_cast<long long>(a[i]));
      const __m256i B = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bp + 3 + k - i));
      e = _mm256_xor_si256(e, _mm256_clmulepi64_epi128(A, B, 0x00));
      o = _mm256_xor_si256(o, _mm256_clmulepi64_epi128(A, B, 0x10));
    }
    const __m256i rot = _mm256_permute4x64_epi64(o, 0x93);  // o3 o0 o1 o2
    __m256i w = _mm256_xor_si256(e, _mm256_blend_epi32(rot, carry, 0x03));
    carry = rot;  // o3 in word 0, the rest unused
    carry = _mm256_blend_epi32(_mm256_setzero_si256(), carry, 0x03);
    if (k + 4 <= nz) {
      __m256i* dst = reinterpret_cast<__m256i*>(z + k);
      if (add) w = _mm256_xor_si256(w, _mm256_loadu_si256(dst));
      _mm256_storeu_si256(dst, w);
    } else {
      // The product has nz words: the block's words past them are zero.
      alignas(32) uint64_t W[4];
      _mm256_store_si256(reinterpret_cast<__m256i*>(W), w);
      for (std::size_t v = 0; k + v < nz; ++v) z[k + v] = add ? z[k + v] ^ W[v] : W[v];
    }
  }
}

}  // namespace

void gf2_mul_basecase_vpclmul(uint64_t* z, const uint64_t* a, std::size_t na, const uint64_t* b, std::size_t nb) {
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

}  // namespace kelbo

#endif  // __x86_64__

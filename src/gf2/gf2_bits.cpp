// Word shifts and bit reversal on packed spans.
#include "gf2/gf2_bits.hpp"

#include "gf2/gf2_poly.hpp"

namespace kelbo {

namespace {

// The byte swap reverses the order of the eight bytes, then the three steps swap nibbles, bit
// pairs and single bits inside each byte, so bit i ends at bit 63 - i.
inline uint64_t reverse_word(uint64_t x) {
  x = __builtin_bswap64(x);
  x = ((x >> 4) & 0x0F0F0F0F0F0F0F0Full) | ((x & 0x0F0F0F0F0F0F0F0Full) << 4);
  x = ((x >> 2) & 0x3333333333333333ull) | ((x & 0x3333333333333333ull) << 2);
  x = ((x >> 1) & 0x5555555555555555ull) | ((x & 0x5555555555555555ull) << 1);
  return x;
}

}  // namespace

void gf2_extract(uint64_t* z, const uint64_t* a, std::size_t n, std::size_t start, std::size_t count) {
  const std::size_t words = gf2_words_of_bits(count);
  // Word i is built from word start / 64 + i and the one above it, never from a lower one, so
  // going upwards lets z equal a.
  for (std::size_t i = 0; i < words; ++i) z[i] = gf2_window(a, n, start + 64 * i);
  if (words > 0) z[words - 1] &= gf2_top_mask(count);
}

void gf2_add_shifted(uint64_t* z, std::size_t nz, const uint64_t* b, std::size_t nb, std::size_t s) {
  const std::size_t w = s / 64, r = s % 64;
  // Whole-word shifts are handled apart because b[i] >> (64 - r) would shift by 64 at r = 0, which
  // is undefined.
  if (r == 0) {
    for (std::size_t i = 0; i < nb && i + w < nz; ++i) z[i + w] ^= b[i];
    return;
  }
  uint64_t carry = 0;
  std::size_t i = 0;
  for (; i < nb && i + w < nz; ++i) {
    z[i + w] ^= (b[i] << r) | carry;
    carry = b[i] >> (64 - r);
  }
  if (i + w < nz) z[i + w] ^= carry;
}

void gf2_reverse(uint64_t* z, const uint64_t* a, std::size_t count) {
  const std::size_t words = gf2_words_of_bits(count);
  if (words == 0) return;
  for (std::size_t i = 0; i < words; ++i) z[words - 1 - i] = reverse_word(a[i]);
  // The reversal of all 64 words' bits sits 64 words - count bits too high.
  const std::size_t s = 64 * words - count;
  if (s == 0) return;
  // Going upwards, z[i + 1] is still unshifted when its low bits are taken.
  for (std::size_t i = 0; i + 1 < words; ++i) z[i] = (z[i] >> s) | (z[i + 1] << (64 - s));
  z[words - 1] >>= s;
}

}  // namespace kelbo

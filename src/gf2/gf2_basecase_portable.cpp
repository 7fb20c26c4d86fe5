// Portable carry-less products: a 4-bit window table of one operand's
// multiples, reused across the other operand's words.
#include "gf2/gf2_basecase.hpp"

namespace kelbo {

namespace {

// The sixteen multiples of a word with its top three bits cleared (so each
// multiple fits in one word), and those three bits kept apart.
struct WindowTable {
  uint64_t u[16];
  uint64_t top;  // a's bits 61..63, in place

  explicit WindowTable(uint64_t a) {
    const uint64_t low = a & ((uint64_t{1} << 61) - 1);
    top = a & ~((uint64_t{1} << 61) - 1);
    u[0] = 0;
    u[1] = low;
    for (int i = 2; i < 16; i += 2) {
      u[i] = u[i / 2] << 1;
      u[i + 1] = u[i] ^ low;
    }
  }

  uint64_t mul(uint64_t b, uint64_t* hi) const {
    uint64_t lo = u[b & 15], h = 0;
    for (int s = 4; s < 64; s += 4) {
      const uint64_t t = u[(b >> s) & 15];
      lo ^= t << s;
      h ^= t >> (64 - s);
    }
    for (int t = 61; t < 64; ++t) {
      const uint64_t m = uint64_t{0} - ((top >> t) & 1);
      lo ^= (b << t) & m;
      h ^= (b >> (64 - t)) & m;
    }
    *hi = h;
    return lo;
  }
};

// The bits of a 32-bit half moved to the even positions of a word.
inline uint64_t spread32(uint64_t x) {
  x &= 0xFFFFFFFFu;
  x = (x | (x << 16)) & 0x0000FFFF0000FFFFull;
  x = (x | (x << 8)) & 0x00FF00FF00FF00FFull;
  x = (x | (x << 4)) & 0x0F0F0F0F0F0F0F0Full;
  x = (x | (x << 2)) & 0x3333333333333333ull;
  x = (x | (x << 1)) & 0x5555555555555555ull;
  return x;
}

}  // namespace

uint64_t gf2_clmul_word_portable(uint64_t a, uint64_t b, uint64_t* hi) { return WindowTable(a).mul(b, hi); }

void gf2_mul_basecase_portable(uint64_t* z, const uint64_t* a, std::size_t na, const uint64_t* b, std::size_t nb) {
  for (std::size_t k = 0; k < na + nb; ++k) z[k] = 0;
  for (std::size_t i = 0; i < na; ++i) {
    const WindowTable t(a[i]);
    uint64_t carry = 0;
    for (std::size_t j = 0; j < nb; ++j) {
      uint64_t hi;
      const uint64_t lo = t.mul(b[j], &hi);
      z[i + j] ^= lo ^ carry;
      carry = hi;
    }
    z[i + nb] ^= carry;
  }
}

void gf2_sqr_portable(uint64_t* z, const uint64_t* a, std::size_t na) {
  for (std::size_t i = na; i-- > 0;) {
    const uint64_t w = a[i];
    z[2 * i + 1] = spread32(w >> 32);
    z[2 * i] = spread32(w);
  }
}

void gf2_mat2_word_portable(uint64_t* t, uint64_t* u, const Gf2WordMatrix& m, const uint64_t* a, const uint64_t* b,
                            std::size_t n) {
  const WindowTable tux(m.ux), twx(m.wx), tuy(m.uy), twy(m.wy);
  uint64_t ct = 0, cu = 0;
  for (std::size_t i = 0; i < n; ++i) {
    uint64_t h1, h2, h3, h4;
    const uint64_t lt = tux.mul(a[i], &h1) ^ twx.mul(b[i], &h2);
    const uint64_t lu = tuy.mul(a[i], &h3) ^ twy.mul(b[i], &h4);
    t[i] = lt ^ ct;
    u[i] = lu ^ cu;
    ct = h1 ^ h2;
    cu = h3 ^ h4;
  }
  t[n] = ct;
  u[n] = cu;
}

}  // namespace kelbo

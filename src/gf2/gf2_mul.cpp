// Karatsuba and Toom-3 over packed words. The three half products go to z's
// two halves and to scratch, and the middle term is folded in with xors (no
// sign to keep over GF(2)); Toom-3 evaluates at 0, 1, x, x + 1 and infinity,
// where the only divisions are exact ones by x and x + 1.
#include "gf2/gf2_mul.hpp"

#include "gf2/gf2_basecase.hpp"
#include "gf2/gf2_poly.hpp"

namespace kelbo {

namespace {

// An upper bound of the scratch any call with operands of at most n words uses
// (independent of the crossovers; Toom-3 keeps within it, see
// toom_least_words).
std::size_t scratch_bound(std::size_t n) {
  std::size_t total = 0;
  while (n >= 2) {
    const std::size_t m = (n + 1) / 2;
    total += 4 * m;
    n = m;
  }
  return total;
}

void mul_rec(uint64_t* z, const uint64_t* a, std::size_t na, const uint64_t* b, std::size_t nb, uint64_t* s,
             const Gf2Kernel& k);

// na >= nb > ceil(na / 2) >= 1: one Karatsuba split at m = ceil(na / 2).
void karatsuba(uint64_t* z, const uint64_t* a, std::size_t na, const uint64_t* b, std::size_t nb, uint64_t* s,
               const Gf2Kernel& k) {
  const std::size_t m = (na + 1) / 2;
  const std::size_t ha = na - m, hb = nb - m;      // 1 <= hb <= ha <= m
  mul_rec(z, a, m, b, m, s, k);                    // a0 b0 -> z[0, 2m)
  mul_rec(z + 2 * m, a + m, ha, b + m, hb, s, k);  // a1 b1 -> z[2m, na + nb)
  uint64_t* sa = s;
  uint64_t* sb = s + m;
  uint64_t* mid = s + 2 * m;
  for (std::size_t i = 0; i < ha; ++i) sa[i] = a[i] ^ a[m + i];
  for (std::size_t i = ha; i < m; ++i) sa[i] = a[i];
  for (std::size_t i = 0; i < hb; ++i) sb[i] = b[i] ^ b[m + i];
  for (std::size_t i = hb; i < m; ++i) sb[i] = b[i];
  mul_rec(mid, sa, m, sb, m, s + 4 * m, k);
  // z += x^(64 m) (mid + a0 b0 + a1 b1) in one pass: with a0 b0 = L0 + x^m H0
  // and a1 b1 = L2 + x^m H2 (halves of m words, H2 of e - m <= m), words m
  // .. 2m become H0 + L2 + L0 + mid_lo and words 2m .. 3m H0 + L2 + H2 +
  // mid_hi. Each word is read before it is written (e >= m, so 3m words fit).
  const std::size_t e = ha + hb;
  uint64_t* z1 = z + m;
  uint64_t* z2 = z + 2 * m;
  const uint64_t* z3 = z + 3 * m;
  const uint64_t* mid_hi = mid + m;
  for (std::size_t i = 0; i < e - m; ++i) {
    const uint64_t t = z1[i] ^ z2[i];
    z1[i] = t ^ z[i] ^ mid[i];
    z2[i] = t ^ z3[i] ^ mid_hi[i];
  }
  for (std::size_t i = e - m; i < m; ++i) {
    const uint64_t t = z1[i] ^ z2[i];
    z1[i] = t ^ z[i] ^ mid[i];
    z2[i] = t ^ mid_hi[i];
  }
}

// Toom-3 needs operands of at least this many words: from here on its
// scratch (6m + 6 words beside that of its products of m + 1 words, m =
// ceil(na / 3)) fits in the bound of a Karatsuba split's.
constexpr std::size_t toom_least_words = 32;

// z[0, n) ^= x^s a for a of n words (the bits shifted past word n - 1 go
// to word n, which z has), 0 < s < 64.
void add_shifted_bits(uint64_t* z, const uint64_t* a, std::size_t n, unsigned s) {
  // Each word from two words of a, with no carry from one step to the next,
  // so that the compiler may take several words a step.
  z[0] ^= a[0] << s;
  for (std::size_t i = 1; i < n; ++i) z[i] ^= (a[i] << s) | (a[i - 1] >> (64 - s));
  z[n] ^= a[n - 1] >> (64 - s);
}

// a := a / x on n words (exact: a's lowest bit is zero).
void divide_by_x(uint64_t* a, std::size_t n) {
  for (std::size_t i = 0; i + 1 < n; ++i) a[i] = (a[i] >> 1) | (a[i + 1] << 63);
  a[n - 1] >>= 1;
}

// a := a / (x + 1) on n words (exact): the quotient's bit i is the sum of
// a's bits 0 .. i.
void divide_by_x_plus_1(uint64_t* a, std::size_t n) {
  uint64_t carry = 0;  // all ones where the sum of the bits below is 1
  for (std::size_t i = 0; i < n; ++i) {
    uint64_t w = a[i];
    w ^= w << 1;
    w ^= w << 2;
    w ^= w << 4;
    w ^= w << 8;
    w ^= w << 16;
    w ^= w << 32;
    w ^= carry;
    a[i] = w;
    carry = uint64_t{0} - (w >> 63);
  }
}

// e[0, m + 1) := a0 + t a1 + t^2 a2 for t = x (one = false) or x + 1 (one =
// true), a0 and a1 of m words, a2 of h <= m.
void evaluate(uint64_t* e, const uint64_t* a, std::size_t m, std::size_t h, bool one) {
  const uint64_t* a1 = a + m;
  const uint64_t* a2 = a + 2 * m;
  if (one) {
    for (std::size_t i = 0; i < h; ++i) e[i] = a[i] ^ a1[i] ^ a2[i];
    for (std::size_t i = h; i < m; ++i) e[i] = a[i] ^ a1[i];
  } else {
    gf2_copy(e, a, m);
  }
  e[m] = 0;
  add_shifted_bits(e, a1, m, 1);
  add_shifted_bits(e, a2, h, 2);
}

// na >= nb > 2 ceil(na / 3), nb >= toom_least_words: Toom-3 on Y = x^(64 m),
// m = ceil(na / 3), at the points 0, 1, x, x + 1 and infinity. The product
// C = r0 + r1 Y + r2 Y^2 + r3 Y^3 + r4 Y^4 comes back from its values W(t)
// with r0 = W(0), r4 = W(inf), S = r2 + r3 = Ux + Ux1 where Ux = (W(x) + r0
// + x^4 r4) / x = r1 + r2 x + r3 x^2 and Ux1 = (W(x+1) + r0 + (x+1)^4 r4) /
// (x+1), r1 = W(1) + r0 + r4 + S, (Ux + r1) / x = r2 + r3 x, whose sum with
// S is r3 (x + 1).
void toom3(uint64_t* z, const uint64_t* a, std::size_t na, const uint64_t* b, std::size_t nb, uint64_t* s,
           const Gf2Kernel& k) {
  const std::size_t m = gf2_toom3_piece_words(na), ha = na - 2 * m, hb = nb - 2 * m;
  const std::size_t w = 2 * m + 2;  // words of a product of values at x or x + 1
  uint64_t* ea = s;                 // the operands' values, m + 1 words each
  uint64_t* eb = s + m + 1;
  uint64_t* ux = s + w;  // W(x), then Ux, V and r3
  uint64_t* sx = ux + w;  // W(x+1), then Ux1, S and r2
  uint64_t* rest = sx + w;
  evaluate(ea, a, m, ha, false);
  evaluate(eb, b, m, hb, false);
  mul_rec(ux, ea, m + 1, eb, m + 1, rest, k);
  evaluate(ea, a, m, ha, true);
  evaluate(eb, b, m, hb, true);
  mul_rec(sx, ea, m + 1, eb, m + 1, rest, k);
  for (std::size_t i = 0; i < m; ++i) ea[i] = a[i] ^ a[m + i];
  for (std::size_t i = 0; i < m; ++i) eb[i] = b[i] ^ b[m + i];
  gf2_add_to(ea, a + 2 * m, ha);
  gf2_add_to(eb, b + 2 * m, hb);
  mul_rec(z + 2 * m, ea, m, eb, m, rest, k);
  mul_rec(z, a, m, b, m, rest, k);
  mul_rec(z + 4 * m, a + 2 * m, ha, b + 2 * m, hb, rest, k);
  gf2_toom3_combine(z, na, nb, ux, sx, ea);
}

// na >= nb, nb <= ceil(na / 2): a in pieces of nb words, each product added in.
void by_pieces(uint64_t* z, const uint64_t* a, std::size_t na, const uint64_t* b, std::size_t nb, uint64_t* s,
               const Gf2Kernel& k) {
  mul_rec(z, a, nb, b, nb, s, k);
  uint64_t* piece = s;
  for (std::size_t o = nb; o < na; o += nb) {
    const std::size_t len = na - o < nb ? na - o : nb;
    if (len >= nb)
      mul_rec(piece, a + o, len, b, nb, s + 2 * nb, k);
    else
      mul_rec(piece, b, nb, a + o, len, s + 2 * nb, k);
    gf2_add_to(z + o, piece, nb);
    gf2_copy(z + o + nb, piece + nb, len);
  }
}

void mul_rec(uint64_t* z, const uint64_t* a, std::size_t na, const uint64_t* b, std::size_t nb, uint64_t* s,
             const Gf2Kernel& k) {
  if (na < nb) {
    mul_rec(z, b, nb, a, na, s, k);
    return;
  }
  const std::size_t cut = k.karatsuba_words < 2 ? 2 : k.karatsuba_words;
  if (nb >= k.toom_words && gf2_toom3_fits(na, nb))
    toom3(z, a, na, b, nb, s, k);
  else if (nb < cut)
    gf2_mul_basecase(z, a, na, b, nb, k);
  else if (nb <= (na + 1) / 2)
    by_pieces(z, a, na, b, nb, s, k);
  else
    karatsuba(z, a, na, b, nb, s, k);
}

}  // namespace

void gf2_toom3_combine(uint64_t* z, std::size_t na, std::size_t nb, uint64_t* ux, uint64_t* sx, uint64_t* t) {
  const std::size_t m = gf2_toom3_piece_words(na), e4 = na + nb - 4 * m, w = 2 * m + 2;
  uint64_t* r0 = z;
  uint64_t* r1 = z + 2 * m;  // W(1), then r1
  uint64_t* r4 = z + 4 * m;
  // Ux and Ux1.
  gf2_add_to(ux, r0, 2 * m);
  gf2_add_to(sx, r0, 2 * m);
  gf2_add_to(sx, r4, e4);
  add_shifted_bits(ux, r4, e4, 4);
  add_shifted_bits(sx, r4, e4, 4);
  divide_by_x(ux, w);
  divide_by_x_plus_1(sx, w);
  gf2_add_to(sx, ux, w);  // S
  gf2_add_to(r1, r0, 2 * m);
  gf2_add_to(r1, r4, e4);
  gf2_add_to(r1, sx, 2 * m);  // r1
  gf2_add_to(ux, r1, 2 * m);
  divide_by_x(ux, w);     // r2 + r3 x
  gf2_add_to(ux, sx, w);  // r3 (x + 1)
  divide_by_x_plus_1(ux, w);
  gf2_add_to(sx, ux, w);  // r2
  // z holds r0 | r1 | r4 at words 0, 2m, 4m: r1 moves to m, r2 and r3 go
  // in at 2m and 3m. Words of r2 and r3 past the product's na + nb are zero.
  gf2_copy(t, r1, 2 * m);
  gf2_copy(z + 2 * m, sx, 2 * m);
  gf2_add_to(z + m, t, 2 * m);
  const std::size_t top = 3 * m + 2 * m <= na + nb ? 2 * m : na + nb - 3 * m;
  gf2_add_to(z + 3 * m, ux, top);
}

void gf2_toom3_values(uint64_t* e, const uint64_t* a, std::size_t na, std::size_t m) {
  const std::size_t h = na - 2 * m;
  evaluate(e, a, m, h, false);
  evaluate(e + m + 1, a, m, h, true);
  uint64_t* e1 = e + 2 * m + 2;
  for (std::size_t i = 0; i < m; ++i) e1[i] = a[i] ^ a[m + i];
  gf2_add_to(e1, a + 2 * m, h);
}

bool gf2_toom3_fits(std::size_t na, std::size_t nb) {
  return na >= nb && nb >= toom_least_words && nb > 2 * gf2_toom3_piece_words(na);
}

std::size_t gf2_mul_scratch_words(std::size_t na, std::size_t nb) { return scratch_bound(na > nb ? na : nb); }

void gf2_mul_basecase(uint64_t* z, const uint64_t* a, std::size_t na, const uint64_t* b, std::size_t nb,
                      const Gf2Kernel& k) {
#if defined(__x86_64__)
  if (na == 1 && nb == 1 && k.form != Gf2Form::portable) {  // one carry-less product
    z[0] = gf2_clmul_word_pclmul(a[0], b[0], &z[1]);
    return;
  }
  if (k.form == Gf2Form::vpclmul512) {
    gf2_mul_basecase_vpclmul512(z, a, na, b, nb);
    return;
  }
  if (k.form == Gf2Form::vpclmul) {
    gf2_mul_basecase_vpclmul(z, a, na, b, nb);
    return;
  }
  if (k.form == Gf2Form::pclmul) {
    gf2_mul_basecase_pclmul(z, a, na, b, nb);
    return;
  }
#endif
  (void)k;
  gf2_mul_basecase_portable(z, a, na, b, nb);
}

void gf2_mul(uint64_t* z, const uint64_t* a, std::size_t na, const uint64_t* b, std::size_t nb, uint64_t* scratch,
             const Gf2Kernel& k) {
  if (na == 0 || nb == 0) {
    gf2_zero(z, na + nb);
    return;
  }
  mul_rec(z, a, na, b, nb, scratch, k);
}

void gf2_sqr(uint64_t* z, const uint64_t* a, std::size_t na, const Gf2Kernel& k) {
#if defined(__x86_64__)
  if (k.form != Gf2Form::portable) {
    gf2_sqr_pclmul(z, a, na);
    return;
  }
#endif
  (void)k;
  gf2_sqr_portable(z, a, na);
}

}  // namespace kelbo

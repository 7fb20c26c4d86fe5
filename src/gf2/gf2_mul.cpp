// Karatsuba over packed words. The three half products go to z's two halves
// and to scratch, and the middle term is folded in with xors (no sign to keep
// over GF(2)).
#include "gf2/gf2_mul.hpp"

#include "gf2/gf2_basecase.hpp"
#include "gf2/gf2_poly.hpp"

namespace kelbo {

namespace {

// An upper bound of the scratch any call with operands of at most n words uses
// (independent of the crossover, which is at least 2).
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
  if (nb < cut)
    gf2_mul_basecase(z, a, na, b, nb, k);
  else if (nb <= (na + 1) / 2)
    by_pieces(z, a, na, b, nb, s, k);
  else
    karatsuba(z, a, na, b, nb, s, k);
}

}  // namespace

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

// Newton over GF(2): with g h = 1 + x^p e, g (g h^2) = (g h)^2 = 1 + x^(2p) e^2,
// so each step is one square and one product and doubles the precision.
#include "gf2/gf2_newton.hpp"

#include "gf2/gf2_basecase.hpp"
#include "gf2/gf2_bits.hpp"
#include "gf2/gf2_mul.hpp"
#include "gf2/gf2_poly.hpp"

namespace kelbo {
namespace {

// The low word of a * b, by the kernel's form.
uint64_t clmul_low(uint64_t a, uint64_t b, const Gf2Kernel& kernel) {
  uint64_t hi;
#if defined(__x86_64__)
  if (kernel.form != Gf2Form::portable) return gf2_clmul_word_pclmul(a, b, &hi);
#else
  (void)kernel;
#endif
  return gf2_clmul_word_portable(a, b, &hi);
}

// The low word of a^2: the low half of a's bits spread to the even places.
uint64_t square_low(uint64_t a) {
  uint64_t w = a & 0xFFFFFFFFu;
  w = (w | (w << 16)) & 0x0000FFFF0000FFFFu;
  w = (w | (w << 8)) & 0x00FF00FF00FF00FFu;
  w = (w | (w << 4)) & 0x0F0F0F0F0F0F0F0Fu;
  w = (w | (w << 2)) & 0x3333333333333333u;
  w = (w | (w << 1)) & 0x5555555555555555u;
  return w;
}

}  // namespace

std::size_t gf2_floor_inverse_scratch_words(std::size_t k) {
  const std::size_t w = gf2_words_of_bits(k);
  return 6 * w + gf2_mul_scratch_words(w, w);
}

void gf2_floor_inverse(uint64_t* v, const uint64_t* f, std::size_t nf, std::size_t k, uint64_t* scratch,
                       const Gf2Kernel& kernel) {
  const std::size_t n = static_cast<std::size_t>(gf2_degree(f, nf));
  const std::size_t w = gf2_words_of_bits(k);
  uint64_t* g = scratch;  // rev_n(f) mod x^k
  uint64_t* h = g + w;    // its inverse to the current precision
  uint64_t* sq = h + w;   // h^2
  uint64_t* prod = sq + 2 * w;
  uint64_t* rest = prod + 2 * w;

  const std::size_t c = (k - 1 < n ? k - 1 : n) + 1;  // coefficients of f that reach g
  gf2_extract(prod, f, nf, n - (c - 1), c);
  gf2_zero(g, w);
  gf2_reverse(g, prod, c);

  // Precisions k, ceil(k/2), ... down to one word's worth.
  std::size_t steps[64];
  std::size_t count = 0;
  for (std::size_t p = k; p > 64; p = (p + 1) / 2) steps[count++] = p;
  const std::size_t p0 = count ? (steps[count - 1] + 1) / 2 : k;

  // One word: six doublings from h = 1 (g's constant term is f's leading 1).
  uint64_t h0 = 1;
  for (int i = 0; i < 6; ++i) h0 = clmul_low(g[0], square_low(h0), kernel);
  gf2_zero(h, w);
  h[0] = h0 & gf2_top_mask(p0);

  std::size_t p = p0;
  while (count > 0) {
    const std::size_t P = steps[--count];
    const std::size_t wp = gf2_words_of_bits(p), wP = gf2_words_of_bits(P);
    gf2_sqr(sq, h, wp, kernel);
    // Bits of g or h^2 at P and above only reach product bits at P and above.
    gf2_mul(prod, g, wP, sq, wP, rest, kernel);
    gf2_copy(h, prod, wP);
    h[wP - 1] &= gf2_top_mask(P);
    p = P;
  }
  gf2_reverse(v, h, k);
}

}  // namespace kelbo

// Division with a truncated inverse: for K = deg a - deg b + 1 quotient bits,
// floor(a / b) = floor(floor(a / x^n) v / x^(K-1)) with v = floor(x^(n+K-1) / b).
#include "gf2/gf2_divide.hpp"

#include "gf2/gf2_bits.hpp"
#include "gf2/gf2_mul.hpp"
#include "gf2/gf2_newton.hpp"
#include "gf2/gf2_poly.hpp"

namespace kelbo {

namespace {

// q and (when r is not null) r by cancelling a's top bits one at a time on
// the copy t of a's na words.
void divrem_by_shifts(uint64_t* q, std::size_t nq, uint64_t* r, const uint64_t* a, std::size_t na, const uint64_t* b,
                      std::size_t nb, std::size_t n, uint64_t* t) {
  gf2_copy(t, a, na);
  gf2_zero(q, nq);
  int64_t d = gf2_degree(t, na);
  while (d >= static_cast<int64_t>(n)) {
    const std::size_t s = static_cast<std::size_t>(d) - n;
    q[s / 64] ^= uint64_t{1} << (s % 64);
    gf2_add_shifted(t, na, b, nb, s);
    d = gf2_degree(t, static_cast<std::size_t>(d) / 64 + 1);
  }
  if (r) {
    gf2_copy(r, t, nb);
  }
}

void divide(uint64_t* q, uint64_t* r, const uint64_t* a, std::size_t na, const uint64_t* b, std::size_t nb, uint64_t* s,
            const Gf2Kernel& k) {
  const std::size_t nq = na >= nb ? na - nb + 1 : 0;
  const int64_t da = gf2_degree(a, na);
  const std::size_t n = static_cast<std::size_t>(gf2_degree(b, nb));
  if (da < static_cast<int64_t>(n)) {
    gf2_zero(q, nq);
    if (r) {
      for (std::size_t i = 0; i < nb; ++i) r[i] = i < na ? a[i] : 0;
    }
    return;
  }
  if (n < k.shift_rem_bits) {
    divrem_by_shifts(q, nq, r, a, na, b, nb, n, s);
    return;
  }
  const std::size_t K = static_cast<std::size_t>(da) - n + 1;
  const std::size_t w = gf2_words_of_bits(K);
  uint64_t* v = s;
  uint64_t* top = v + w;
  uint64_t* p = top + w;  // 2 w words, then w + nb for q b
  uint64_t* rest = p + (2 * w > w + nb ? 2 * w : w + nb);
  gf2_floor_inverse(v, b, nb, K, rest, k);
  gf2_extract(top, a, na, n, K);
  gf2_mul(p, top, w, v, w, rest, k);
  gf2_zero(q, nq);
  gf2_extract(q, p, 2 * w, K - 1, K);
  if (!r) return;
  gf2_mul(p, q, w, b, nb, rest, k);
  for (std::size_t i = 0; i < nb; ++i) r[i] = (i < na ? a[i] : 0) ^ p[i];
  r[nb - 1] &= gf2_top_mask(n);
}

}  // namespace

std::size_t gf2_divrem_scratch_words(std::size_t na, std::size_t nb) {
  const std::size_t w = na >= nb ? na - nb + 1 : 1;
  const std::size_t inverse = gf2_floor_inverse_scratch_words(64 * w);
  const std::size_t mul = gf2_mul_scratch_words(w, nb);
  const std::size_t newton = 2 * w + (2 * w > w + nb ? 2 * w : w + nb) + (inverse > mul ? inverse : mul);
  return newton > na ? newton : na;
}

void gf2_divrem(uint64_t* q, uint64_t* r, const uint64_t* a, std::size_t na, const uint64_t* b, std::size_t nb,
                uint64_t* scratch, const Gf2Kernel& k) {
  divide(q, r, a, na, b, nb, scratch, k);
}

void gf2_quo(uint64_t* q, const uint64_t* a, std::size_t na, const uint64_t* b, std::size_t nb, uint64_t* scratch,
             const Gf2Kernel& k) {
  divide(q, nullptr, a, na, b, nb, scratch, k);
}

}  // namespace kelbo

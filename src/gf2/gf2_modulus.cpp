// Barrett remainders over GF(2): with v = floor(x^(2n-1) / f), the quotient of
// a (deg a < 2n) is floor(floor(a / x^n) v / x^(n-1)) exactly. Moduli below
// the kernel's shift_rem_bits divide bit by bit instead.
#include "gf2/gf2_modulus.hpp"

#include <cassert>

#include "gf2/gf2_bits.hpp"
#include "gf2/gf2_mul.hpp"
#include "gf2/gf2_newton.hpp"
#include "gf2/gf2_poly.hpp"

namespace kelbo {

namespace {

// z := a mod f by cancelling a's top bits one at a time, t the working copy
// (the words of a's nonzero part).
void rem_by_shifts(uint64_t* z, const uint64_t* a, std::size_t na, const Gf2Modulus& M, uint64_t* t) {
  na = gf2_trim(a, na);
  gf2_copy(t, a, na);
  for (std::size_t i = na; i < M.rw; ++i) t[i] = 0;
  int64_t d = gf2_degree(t, na);
  while (d >= static_cast<int64_t>(M.n)) {
    gf2_add_shifted(t, na, M.f, M.fw, static_cast<std::size_t>(d) - M.n);
    d = gf2_degree(t, static_cast<std::size_t>(d) / 64 + 1);
  }
  gf2_copy(z, t, M.rw);
  z[M.rw - 1] &= gf2_top_mask(M.n);
}

}  // namespace

std::size_t gf2_modulus_words(std::size_t n) { return gf2_words_of_degree(n) + gf2_words_of_bits(n); }

std::size_t gf2_modulus_build_scratch_words(std::size_t n) { return gf2_floor_inverse_scratch_words(n); }

std::size_t gf2_modulus_scratch_words(std::size_t n) {
  const std::size_t rw = gf2_words_of_bits(n), fw = gf2_words_of_degree(n);
  // a product of two reduced operands, then quotient and product with f
  return 2 * rw + rw + 2 * rw + 1 + gf2_mul_scratch_words(rw, fw);
}

void gf2_modulus_build(Gf2Modulus& M, uint64_t* storage, const uint64_t* f, std::size_t nf, uint64_t* scratch,
                       const Gf2Kernel& k) {
  const int64_t d = gf2_degree(f, nf);
  assert(d >= 1);
  M.n = static_cast<std::size_t>(d);
  M.fw = gf2_words_of_degree(M.n);
  M.rw = gf2_words_of_bits(M.n);
  M.kernel = k;
  uint64_t* fs = storage;
  uint64_t* vs = storage + M.fw;
  gf2_copy(fs, f, M.fw);
  gf2_floor_inverse(vs, fs, M.fw, M.n, scratch, k);
  M.f = fs;
  M.v = vs;
}

void gf2_rem(uint64_t* z, const uint64_t* a, std::size_t na, const Gf2Modulus& M, uint64_t* scratch) {
  assert(gf2_degree(a, na) < static_cast<int64_t>(2 * M.n));
  const std::size_t n = M.n, rw = M.rw;
  if (n < M.kernel.shift_rem_bits) {
    rem_by_shifts(z, a, na, M, scratch);
    return;
  }
  uint64_t* q = scratch;  // rw words: floor(a / x^n), then the quotient
  uint64_t* p = q + rw;   // 2 rw + 1 words: its product with v, then q f
  uint64_t* rest = p + 2 * rw + 1;
  gf2_extract(q, a, na, n, n);
  gf2_mul(p, q, rw, M.v, rw, rest, M.kernel);
  gf2_extract(q, p, 2 * rw, n - 1, n);
  gf2_mul(p, q, rw, M.f, M.fw, rest, M.kernel);
  for (std::size_t i = 0; i < rw; ++i) z[i] = (i < na ? a[i] : 0) ^ p[i];
  z[rw - 1] &= gf2_top_mask(n);
}

void gf2_mulmod(uint64_t* z, const uint64_t* a, const uint64_t* b, const Gf2Modulus& M, uint64_t* scratch) {
  uint64_t* ab = scratch;
  gf2_mul(ab, a, M.rw, b, M.rw, ab + 2 * M.rw, M.kernel);
  gf2_rem(z, ab, 2 * M.rw, M, ab + 2 * M.rw);
}

void gf2_sqrmod(uint64_t* z, const uint64_t* a, const Gf2Modulus& M, uint64_t* scratch) {
  uint64_t* aa = scratch;
  gf2_sqr(aa, a, M.rw, M.kernel);
  gf2_rem(z, aa, 2 * M.rw, M, aa + 2 * M.rw);
}

}  // namespace kelbo

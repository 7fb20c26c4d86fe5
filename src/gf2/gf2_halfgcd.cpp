// The half-gcd. For deg a = n and m = ceil(n / 2): the Euclid steps of the
// top parts a div x^t, b div x^t are those of (a, b) while the quotients'
// degrees add up to at most (n - t) / 2, so a half-gcd of the top halves
// (t about m) brings (a, b) to about 3n/4, one division follows, and a second
// half-gcd of the top parts of the new pair (t = 2m - deg) brings it below m.
// Cut points are rounded up to whole words, which only keeps steps inside
// the range where they are exact.
#include "gf2/gf2_halfgcd.hpp"

#include <cassert>

#include "gf2/gf2_divide.hpp"
#include "gf2/gf2_euclid.hpp"
#include "gf2/gf2_mul.hpp"
#include "gf2/gf2_poly.hpp"

namespace kelbo {

namespace {

using Mat = Gf2PolyMatrix;

// Scratch taken in order, given back all at once when the taker returns.
struct Arena {
  uint64_t* p;
  uint64_t* take(std::size_t n) {
    uint64_t* r = p;
    p += n;
    return r;
  }
};

// Half-gcds of operands of at most base_words(k) words go by word-level Euclid
// rounds: the kernel's half-gcd crossover, kept between 16 words (so that the
// halves shrink) and 256 (measured as good as any larger base).
constexpr std::size_t min_base_words = 16, max_base_words = 256;

std::size_t base_words(const Gf2Kernel& k) {
  const std::size_t w = k.half_gcd_words;
  return w < min_base_words ? min_base_words : w > max_base_words ? max_base_words : w;
}

// The largest operand a recursive call is given.
std::size_t child_words(std::size_t na) { return na / 2 + 4; }

Mat new_mat(Arena& ar, std::size_t cap) {
  Mat m;
  m.cap = cap;
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 2; ++j) m.e[i][j] = ar.take(cap), m.len[i][j] = 0;
  return m;
}

void set_entry(Mat& m, int i, int j, const uint64_t* x, std::size_t n) {
  assert(n <= m.cap);
  gf2_copy(m.e[i][j], x, n);
  gf2_zero(m.e[i][j] + n, m.cap - n);
  m.len[i][j] = n;
}

void set_identity(Mat& m) {
  const uint64_t one = 1;
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 2; ++j) set_entry(m, i, j, &one, i == j ? 1 : 0);
}

void copy_mat(Mat& dst, const Mat& src) {
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 2; ++j) set_entry(dst, i, j, src.e[i][j], src.len[i][j]);
}

// z := x y; z has room for nx + ny words; returns z's length.
std::size_t mul_into(uint64_t* z, const uint64_t* x, std::size_t nx, const uint64_t* y, std::size_t ny, uint64_t* s,
                     const Gf2Kernel& k) {
  if (nx == 0 || ny == 0) return 0;
  gf2_mul(z, x, nx, y, ny, s, k);
  return gf2_trim(z, nx + ny);
}

// z := z + x (z's nz words, x's nx); returns z's length.
std::size_t add_into(uint64_t* z, std::size_t nz, const uint64_t* x, std::size_t nx) {
  for (std::size_t i = 0; i < nx; ++i) z[i] = i < nz ? z[i] ^ x[i] : x[i];
  return gf2_trim(z, nz > nx ? nz : nx);
}

// z := r0 a + r1 b, t a spare of z's room (max(n0 + na, n1 + nb) words); returns z's length.
std::size_t combine(uint64_t* z, uint64_t* t, const uint64_t* r0, std::size_t n0, const uint64_t* a, std::size_t na,
                    const uint64_t* r1, std::size_t n1, const uint64_t* b, std::size_t nb, uint64_t* s,
                    const Gf2Kernel& k) {
  const std::size_t lz = mul_into(z, r0, n0, a, na, s, k);
  const std::size_t lt = mul_into(t, r1, n1, b, nb, s, k);
  return add_into(z, lz, t, lt);
}

std::size_t base_scratch(std::size_t na) { return 4 * (na + 2) + 8 * gf2_half_gcd_entry_words(na); }

// Word-level Euclid rounds down to the target, keeping the matrix.
void base_case(Mat& M, const uint64_t* a, std::size_t na, const uint64_t* b, std::size_t nb, uint64_t* s,
               const Gf2Kernel& k) {
  const int64_t n = gf2_degree(a, na), stop = (n + 1) / 2;
  set_identity(M);
  if (gf2_degree(b, nb) < stop) return;
  Arena ar{s};
  const std::size_t L = na + 2;
  Gf2EuclidPair p;
  gf2_euclid_pair_load(p, ar.take(4 * L), L, a, na, b, nb);
  p.track = true;
  for (int i = 0; i < 2; ++i) {
    for (int j = 0; j < 2; ++j) {
      p.M[i][j] = Gf2Operand{ar.take(M.cap), M.cap, M.cap, 0};
      p.MT[i][j] = Gf2Operand{ar.take(M.cap), M.cap, M.cap, 0};
      p.M[i][j].w[0] = i == j ? 1 : 0;
      gf2_operand_settle(p.M[i][j], 1);
      gf2_operand_settle(p.MT[i][j], 0);
    }
  }
  gf2_euclid_reduce(p, stop, k);
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 2; ++j) set_entry(M, i, j, p.M[i][j].w, p.M[i][j].len);
}

void half_gcd(Mat& M, const uint64_t* a, std::size_t na, const uint64_t* b, std::size_t nb, uint64_t* s,
              const Gf2Kernel& k) {
  na = gf2_trim(a, na);
  nb = gf2_trim(b, nb);
  if (na <= base_words(k)) {
    base_case(M, a, na, b, nb, s, k);
    return;
  }
  const int64_t n = gf2_degree(a, na), m = (n + 1) / 2;
  if (gf2_degree(b, nb) < m) {
    set_identity(M);
    return;
  }
  Arena ar{s};
  // R from the top parts, cut at m rounded up to a word.
  const std::size_t mw = static_cast<std::size_t>(m + 63) / 64;
  const std::size_t na0 = na - mw, nb0 = nb > mw ? gf2_trim(b + mw, nb - mw) : 0;
  Mat R = new_mat(ar, gf2_half_gcd_entry_words(na0));
  half_gcd(R, a + mw, na0, b + mw, nb0, ar.p, k);

  // (a1, b1) = R (a, b).
  const std::size_t cap1 = na + R.cap + 2;
  uint64_t* a1 = ar.take(cap1);
  uint64_t* b1 = ar.take(cap1);
  uint64_t* t = ar.take(cap1);
  const std::size_t la1 = combine(a1, t, R.e[0][0], R.len[0][0], a, na, R.e[0][1], R.len[0][1], b, nb, ar.p, k);
  const std::size_t lb1 = combine(b1, t, R.e[1][0], R.len[1][0], a, na, R.e[1][1], R.len[1][1], b, nb, ar.p, k);
  if (gf2_degree(b1, lb1) < m) {
    copy_mat(M, R);
    return;
  }

  // One division: (a2, b2) = (b1, a1 mod b1), R2 = (R's row 1; R's row 0 + q R's row 1).
  const std::size_t nq = la1 - lb1 + 1;
  uint64_t* q = ar.take(nq);
  uint64_t* r = ar.take(lb1);
  {
    Arena d = ar;
    uint64_t* ds = d.take(gf2_divrem_scratch_words(la1, lb1));
    gf2_divrem(q, r, a1, la1, b1, lb1, ds, k);
  }
  const std::size_t lq = gf2_trim(q, nq), lr = gf2_trim(r, lb1);
  Mat R2 = new_mat(ar, M.cap);
  for (int j = 0; j < 2; ++j) {
    set_entry(R2, 0, j, R.e[1][j], R.len[1][j]);
    Arena d = ar;
    uint64_t* qr = d.take(lq + R.cap);
    const std::size_t lqr = mul_into(qr, q, lq, R.e[1][j], R.len[1][j], d.p, k);
    const std::size_t l = add_into(qr, lqr, R.e[0][j], R.len[0][j]);
    set_entry(R2, 1, j, qr, l);
  }
  const uint64_t* a2 = b1;
  const std::size_t la2 = lb1;
  if (gf2_degree(r, lr) < m) {
    copy_mat(M, R2);
    return;
  }

  // S from the top parts of (a2, b2), cut at 2m - deg a2 rounded up to a word.
  const int64_t l = gf2_degree(a2, la2);
  const std::size_t kw = static_cast<std::size_t>((2 * m > l ? 2 * m - l : 0) + 63) / 64;
  const std::size_t na3 = la2 > kw ? gf2_trim(a2 + kw, la2 - kw) : 0;
  const std::size_t nb3 = lr > kw ? gf2_trim(r + kw, lr - kw) : 0;
  if (na3 == 0 || na3 > child_words(na)) {
    copy_mat(M, R2);
    return;
  }
  Mat S = new_mat(ar, gf2_half_gcd_entry_words(na3));
  half_gcd(S, a2 + kw, na3, r + kw, nb3, ar.p, k);

  // M = S R2.
  uint64_t* p1 = ar.take(S.cap + R2.cap);
  uint64_t* p2 = ar.take(S.cap + R2.cap);
  for (int i = 0; i < 2; ++i) {
    for (int j = 0; j < 2; ++j) {
      const std::size_t l1 = combine(p1, p2, S.e[i][0], S.len[i][0], R2.e[0][j], R2.len[0][j], S.e[i][1], S.len[i][1],
                                     R2.e[1][j], R2.len[1][j], ar.p, k);
      set_entry(M, i, j, p1, l1);
    }
  }
}

std::size_t max2(std::size_t x, std::size_t y) { return x > y ? x : y; }

// Scratch of gf2_divrem for a dividend of at most n words and any divisor (the
// quotient's length is largest for one word, the product's for n).
std::size_t divrem_any(std::size_t n) { return gf2_divrem_scratch_words(n, 1) + gf2_mul_scratch_words(n, n); }

// Scratch of half_gcd on na words for any base size of min_base_words or more.
std::size_t scratch_of(std::size_t na) {
  if (na <= min_base_words) return base_scratch(na);
  const std::size_t c = child_words(na), c0 = gf2_half_gcd_entry_words(c), cM = gf2_half_gcd_entry_words(na);
  const std::size_t cap1 = na + c0 + 2;
  const std::size_t child = scratch_of(c);
  const std::size_t second = 4 * c0 + max2(child, 2 * (c0 + cM) + gf2_mul_scratch_words(c0, cM));
  const std::size_t after_division = 4 * cM + max2((na + 1 + c0) + gf2_mul_scratch_words(na + 1, c0), second);
  const std::size_t division = (na + 1) + (na + 1) + max2(divrem_any(na + 1), after_division);
  const std::size_t after_r = 3 * cap1 + max2(gf2_mul_scratch_words(na, c0), division);
  return max2(base_scratch(na), 4 * c0 + max2(child, after_r));
}

// Words of one reduce step's own buffers before its half-gcd's scratch.
std::size_t reduce_scratch_of(std::size_t na) {
  const std::size_t cM = gf2_half_gcd_entry_words(na), cap1 = na + cM + 2;
  const std::size_t after = 3 * cap1 + max2(gf2_mul_scratch_words(na, cM), (na + 1) + (na + 1) + divrem_any(na + 1));
  return 4 * cM + max2(scratch_of(na), after);
}

}  // namespace

std::size_t gf2_half_gcd_scratch_words(std::size_t na) { return scratch_of(na); }

void gf2_half_gcd(Gf2PolyMatrix& M, const uint64_t* a, std::size_t na, const uint64_t* b, std::size_t nb,
                  uint64_t* scratch, const Gf2Kernel& k) {
  half_gcd(M, a, na, b, nb, scratch, k);
}

std::size_t gf2_half_gcd_reduce_scratch_words(std::size_t na) { return reduce_scratch_of(na); }

void gf2_half_gcd_reduce(Gf2Operand& A, Gf2Operand& B, uint64_t* scratch, const Gf2Kernel& k) {
  Arena ar{scratch};
  Mat M = new_mat(ar, gf2_half_gcd_entry_words(A.len));
  half_gcd(M, A.w, A.len, B.w, B.len, ar.p, k);
  const std::size_t cap1 = A.len + M.cap + 2;
  uint64_t* x = ar.take(cap1);
  uint64_t* y = ar.take(cap1);
  uint64_t* t = ar.take(cap1);
  const std::size_t lx = combine(x, t, M.e[0][0], M.len[0][0], A.w, A.len, M.e[0][1], M.len[0][1], B.w, B.len, ar.p, k);
  const std::size_t ly = combine(y, t, M.e[1][0], M.len[1][0], A.w, A.len, M.e[1][1], M.len[1][1], B.w, B.len, ar.p, k);
  // Both have degree at most deg A, so they fit A's and B's room.
  if (ly == 0) {
    gf2_copy(A.w, x, lx);
    gf2_operand_settle(A, lx);
    gf2_operand_settle(B, 0);
    return;
  }
  const std::size_t nq = lx >= ly ? lx - ly + 1 : 1;
  uint64_t* q = ar.take(nq);
  uint64_t* r = ar.take(ly);
  gf2_divrem(q, r, x, lx, y, ly, ar.p, k);
  gf2_copy(A.w, y, ly);
  gf2_operand_settle(A, ly);
  gf2_copy(B.w, r, ly);
  gf2_operand_settle(B, ly);
}

}  // namespace kelbo

// Euclid on packed words. Rounds run Euclid on the top 128 bits of the pair
// and apply the resulting 2x2 matrix of words to the whole operands at once;
// they only decide from bits known to be exact, so that each of their steps is
// a step of long division and lowers a degree. Operand pairs far apart in
// degree take 64 quotient bits per pass, short ones single shifted adds.
#include "gf2/gf2_euclid.hpp"

#include <climits>
#include <utility>

#include "gf2/gf2_basecase.hpp"
#include "gf2/gf2_bits.hpp"
#include "gf2/gf2_poly.hpp"

namespace kelbo {

namespace {

void mat2(uint64_t* t, uint64_t* u, const Gf2WordMatrix& m, const uint64_t* a, const uint64_t* b, std::size_t n,
          const Gf2Kernel& k) {
#if defined(__x86_64__)
  if (k.form == Gf2Form::vpclmul || k.form == Gf2Form::vpclmul512) {
    gf2_mat2_word_vpclmul(t, u, m, a, b, n);
    return;
  }
  if (k.form == Gf2Form::pclmul) {
    gf2_mat2_word_pclmul(t, u, m, a, b, n);
    return;
  }
#endif
  (void)k;
  gf2_mat2_word_portable(t, u, m, a, b, n);
}

using u128 = unsigned __int128;

inline int degree128(u128 x) {
  const uint64_t hi = static_cast<uint64_t>(x >> 64), lo = static_cast<uint64_t>(x);
  if (hi) return 127 - __builtin_clzll(hi);
  return lo ? 63 - __builtin_clzll(lo) : -1;
}

// The matrix (ux wx; uy wy) of Euclid steps on the top 128 bits of A and B,
// both read at A's top bit: X = ux A + wx B and Y = uy A + wy B have lower
// degrees, and the multipliers stay within one word. Ends when the divisor's
// degree (in the window) falls below stop.
Gf2WordMatrix top_steps(u128 x, u128 y, int64_t stop) {
  Gf2WordMatrix m{1, 0, 0, 1};
  int cx = 0, cy = 0;  // degree bounds of the rows' multipliers
  int dx = degree128(x), dy = degree128(y);
  // Bits of a row at or above its multipliers' degree are those of the full
  // operand, so a step is exact while both leading bits lie there.
  while (true) {
    if (dx < dy) {
      std::swap(x, y), std::swap(dx, dy), std::swap(cx, cy);
      std::swap(m.ux, m.uy), std::swap(m.wx, m.wy);
    }
    const int s = dx - dy;
    if (dy < 0 || dy < stop || dy < cy || dx < cx || cy + s > 63) break;
    x ^= y << s;
    m.ux ^= m.uy << s;
    m.wx ^= m.wy << s;
    if (cy + s > cx) cx = cy + s;
    dx = degree128(x);
  }
  return m;
}

u128 window128(const uint64_t* a, std::size_t n, std::size_t start) {
  return (static_cast<u128>(gf2_window(a, n, start + 64)) << 64) | gf2_window(a, n, start);
}

void swap_rows(Gf2EuclidPair& p) {
  std::swap(p.A, p.B);
  if (p.track) {
    std::swap(p.M[0][0], p.M[1][0]);
    std::swap(p.M[0][1], p.M[1][1]);
  }
}

// x := x + c y x^s for one word c (c = 1 for a single shifted add), with t as
// the spare for c y.
void add_multiple(Gf2Operand& x, const Gf2Operand& y, uint64_t c, std::size_t s, Gf2Operand& t, Gf2Operand& u,
                  const Gf2Kernel& k) {
  if (y.len == 0) return;
  if (c == 1) {
    gf2_add_shifted(x.w, x.cap, y.w, y.len, s);
  } else {
    mat2(t.w, u.w, Gf2WordMatrix{c, 0, 0, 0}, y.w, y.w, y.len, k);
    gf2_operand_settle(t, y.len + 1);
    gf2_operand_settle(u, y.len + 1);
    gf2_add_shifted(x.w, x.cap, t.w, t.len, s);
  }
  // The sum reaches word y.len + s / 64 + 1 at most.
  const std::size_t top = y.len + s / 64 + 2;
  gf2_operand_settle(x, top > x.cap ? x.cap : top > x.len ? top : x.len);
}

}  // namespace

void gf2_operand_settle(Gf2Operand& x, std::size_t written) {
  for (std::size_t i = written; i < x.len; ++i) x.w[i] = 0;
  x.len = gf2_trim(x.w, written > x.len ? written : x.len);
  x.deg = gf2_degree(x.w, x.len);
}

void gf2_euclid_pair_load(Gf2EuclidPair& p, uint64_t* words, std::size_t L, const uint64_t* a, std::size_t na,
                          const uint64_t* b, std::size_t nb) {
  Gf2Operand* ops[4] = {&p.A, &p.B, &p.T, &p.U};
  for (int i = 0; i < 4; ++i) *ops[i] = Gf2Operand{words + i * L, L, L, 0};
  gf2_copy(p.A.w, a, na);
  gf2_operand_settle(p.A, na);
  gf2_copy(p.B.w, b, nb);
  gf2_operand_settle(p.B, nb);
  gf2_operand_settle(p.T, 0);
  gf2_operand_settle(p.U, 0);
}

void gf2_euclid_reduce(Gf2EuclidPair& p, int64_t stop, const Gf2Kernel& k) {
  const std::size_t lehmer = k.lehmer_words < 2 ? 2 : k.lehmer_words;
  while (true) {
    if (p.A.deg < p.B.deg) swap_rows(p);
    if (p.B.deg < 0 || p.B.deg < stop) break;
    const std::size_t gap = static_cast<std::size_t>(p.A.deg - p.B.deg);
    if (gap >= 63) {
      // The quotient's top 64 bits from the top 64 bits of both, then one
      // pass: A -= c B x^(gap - 63).
      uint64_t at = gf2_window(p.A.w, p.A.len, static_cast<std::size_t>(p.A.deg) - 63);
      const uint64_t bt = p.B.deg >= 63 ? gf2_window(p.B.w, p.B.len, static_cast<std::size_t>(p.B.deg) - 63)
                                        : p.B.w[0] << (63 - p.B.deg);
      uint64_t c = 0;
      for (int i = 63; i >= 0; --i) {
        if ((at >> i) & 1) {
          c |= uint64_t{1} << i;
          at ^= bt >> (63 - i);
        }
      }
      add_multiple(p.A, p.B, c, gap - 63, p.T, p.U, k);
      if (p.track)
        for (int j = 0; j < 2; ++j) add_multiple(p.M[0][j], p.M[1][j], c, gap - 63, p.MT[0][j], p.MT[1][j], k);
    } else if (p.B.len >= lehmer) {
      // gap < 63 and B has two words or more: A's top bit is at 64 or above.
      const std::size_t e = p.A.deg >= 127 ? static_cast<std::size_t>(p.A.deg) - 127 : 0;
      const int64_t rel = stop < 0 ? INT_MIN : stop - static_cast<int64_t>(e);
      const Gf2WordMatrix m = top_steps(window128(p.A.w, p.A.len, e), window128(p.B.w, p.B.len, e), rel);
      const std::size_t n = p.A.len;  // B's words up to A's length are valid (zero above B.len)
      mat2(p.T.w, p.U.w, m, p.A.w, p.B.w, n, k);
      gf2_operand_settle(p.T, n + 1);
      gf2_operand_settle(p.U, n + 1);
      std::swap(p.A, p.T);
      std::swap(p.B, p.U);
      if (p.track) {
        for (int j = 0; j < 2; ++j) {
          Gf2Operand &x = p.M[0][j], &y = p.M[1][j];
          const std::size_t nj = x.len > y.len ? x.len : y.len;
          mat2(p.MT[0][j].w, p.MT[1][j].w, m, x.w, y.w, nj, k);
          gf2_operand_settle(p.MT[0][j], nj + 1);
          gf2_operand_settle(p.MT[1][j], nj + 1);
          std::swap(x, p.MT[0][j]);
          std::swap(y, p.MT[1][j]);
        }
      }
    } else {
      add_multiple(p.A, p.B, 1, gap, p.T, p.U, k);
      if (p.track)
        for (int j = 0; j < 2; ++j) add_multiple(p.M[0][j], p.M[1][j], 1, gap, p.MT[0][j], p.MT[1][j], k);
    }
  }
}

}  // namespace kelbo

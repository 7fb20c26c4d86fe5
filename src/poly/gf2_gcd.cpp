// Euclid on packed words. Every step is an invertible change of the pair
// (A, B), so the gcd survives any of them; the top-word rounds only decide
// from bits known to be exact, so that each of their steps lowers a degree.
#include "poly/gf2_gcd.hpp"

#include <utility>

#include "poly/gf2_basecase.hpp"
#include "poly/gf2_bits.hpp"
#include "poly/gf2_poly.hpp"

namespace kelbo {

namespace {

// A buffer whose words at len and above are zero, up to its capacity.
struct Operand {
  uint64_t* w;
  std::size_t len;
  int64_t deg;
};

void settle(Operand& x, std::size_t written) {
  for (std::size_t i = written; i < x.len; ++i) x.w[i] = 0;
  x.len = gf2_trim(x.w, written > x.len ? written : x.len);
  x.deg = gf2_degree(x.w, x.len);
}

void mat2(uint64_t* t, uint64_t* u, const Gf2WordMatrix& m, const uint64_t* a, const uint64_t* b, std::size_t n,
          const Gf2Kernel& k) {
#if defined(__x86_64__)
  if (k.form == Gf2Form::vpclmul) {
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
// degrees, and the multipliers stay within one word.
Gf2WordMatrix top_steps(u128 x, u128 y) {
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
    if (dy < 0 || dy < cy || dx < cx || cy + s > 63) break;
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

}  // namespace

std::size_t gf2_gcd_scratch_words(std::size_t na, std::size_t nb) {
  const std::size_t L = (na > nb ? na : nb) + 2;
  return 4 * L;
}

std::size_t gf2_gcd(uint64_t* z, const uint64_t* a, std::size_t na, const uint64_t* b, std::size_t nb,
                    uint64_t* scratch, const Gf2Kernel& k) {
  const std::size_t room = na > nb ? na : nb;
  const std::size_t L = room + 2;
  Operand A{scratch, L, 0}, B{scratch + L, L, 0};
  Operand T{scratch + 2 * L, L, 0}, U{scratch + 3 * L, L, 0};
  gf2_copy(A.w, a, na);
  settle(A, na);
  gf2_copy(B.w, b, nb);
  settle(B, nb);
  settle(T, 0);
  settle(U, 0);
  const std::size_t lehmer = k.lehmer_words < 2 ? 2 : k.lehmer_words;

  while (true) {
    if (A.deg < B.deg) std::swap(A, B);
    if (B.deg < 0) break;
    const std::size_t gap = static_cast<std::size_t>(A.deg - B.deg);
    if (gap >= 63) {
      // The quotient's top 64 bits from the top 64 bits of both, then one
      // pass: A -= c B x^(gap - 63).
      uint64_t at = gf2_window(A.w, A.len, static_cast<std::size_t>(A.deg) - 63);
      const uint64_t bt =
          B.deg >= 63 ? gf2_window(B.w, B.len, static_cast<std::size_t>(B.deg) - 63) : B.w[0] << (63 - B.deg);
      uint64_t c = 0;
      for (int i = 63; i >= 0; --i) {
        if ((at >> i) & 1) {
          c |= uint64_t{1} << i;
          at ^= bt >> (63 - i);
        }
      }
      mat2(T.w, U.w, Gf2WordMatrix{c, 0, 0, 0}, B.w, B.w, B.len, k);
      gf2_add_shifted(A.w, A.len, T.w, B.len + 1, gap - 63);
      settle(T, B.len + 1);
      settle(U, B.len + 1);
      settle(A, A.len);
    } else if (B.len >= lehmer) {
      // gap < 63 and B has two words or more: A's top bit is at 64 or above.
      const std::size_t e = A.deg >= 127 ? static_cast<std::size_t>(A.deg) - 127 : 0;
      const Gf2WordMatrix m = top_steps(window128(A.w, A.len, e), window128(B.w, B.len, e));
      const std::size_t n = A.len;  // B's words up to A.len are valid (zero above B.len)
      mat2(T.w, U.w, m, A.w, B.w, n, k);
      settle(T, n + 1);
      settle(U, n + 1);
      std::swap(A, T);
      std::swap(B, U);
    } else {
      gf2_add_shifted(A.w, A.len, B.w, B.len, gap);
      settle(A, A.len);
    }
  }
  gf2_copy(z, A.w, A.len);
  for (std::size_t i = A.len; i < room; ++i) z[i] = 0;
  return A.len;
}

}  // namespace kelbo

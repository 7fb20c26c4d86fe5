// The gcd by the half-gcd: the remainder sequence in O(M(n) log n) through
// the matrices of its quotients, with plain division steps below a degree.
//
// For a of degree n above deg b, half_gcd_matrix finds the consecutive
// remainders (c, d) of a and b with deg c >= ceil(n / 2) > deg d and the
// matrix N of the quotients on the way, (c, d) = N (a, b). The quotients of
// a div x^k and b div x^k are those of a and b for as long as the remainders
// of the tops keep at least half the tops' degree, so it takes the first half
// of the quotients from the tops above x^m (m = ceil(n / 2)), lifts their
// matrix to a and b, takes one division step, and finds the rest from the top
// of what is left in the same way.
#include "engine/gcd_half.hpp"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "engine/engine.hpp"
#include "engine/reversed_inverse.hpp"
#include "kernels/arena.hpp"
#include "kernels/euclid_lanes.hpp"
#include "kernels/field.hpp"
#include "kernels/mul_schoolbook.hpp"

namespace kelbo {

namespace detail {
namespace {

// Quotients of degree below this are found from the tops by schoolbook steps
// and multiply the divisor and matrix entries by the schoolbook product;
// longer ones come through the reversed inverse and multiply by the engine's
// product. (Division steps of either kind timed about even near degree 64
// to 96, for divisors of degree 100 and 1000.)
inline constexpr uint32_t half_short_quotient = 64;

// A polynomial on the arena: coefficients c[0 .. n), c[n - 1] != 0; zero has
// n = 0. room: the words c has (what a view of part of another span may use).
struct HalfSpan {
  uint32_t* c;
  uint32_t n;
  uint32_t room;
};

// Room checks, as for blocks: a span about to hold n words has them.
#ifdef KELBO_ROOM_CHECKS
void half_room_assert(const HalfSpan& s, uint64_t n, const char* where) {
  if (n > s.room) {
    std::fprintf(stderr, "%s: span has %u words, needs %llu\n", where, s.room, static_cast<unsigned long long>(n));
    std::abort();
  }
}
#define KELBO_HALF_ROOM(s, n) half_room_assert((s), (n), __func__)
#else
#define KELBO_HALF_ROOM(s, n) ((void)0)
#endif

// A stretch of the remainder sequence: (c, d) = N (a, b), row 0 giving c.
struct HalfMatrix {
  HalfSpan e[2][2];
};

void half_trim(HalfSpan& s) {
  while (s.n > 0 && s.c[s.n - 1] == 0) --s.n;
}

// An empty span with room words on the arena.
HalfSpan half_take(ScratchArena& A, uint64_t room) {
  return {arena_take(A, static_cast<std::size_t>(room)), 0, static_cast<uint32_t>(room)};
}

// Four empty entries of room words each.
HalfMatrix half_matrix_take(ScratchArena& A, uint64_t room) {
  HalfMatrix M;
  for (auto& row : M.e)
    for (HalfSpan& x : row) x = half_take(A, room);
  return M;
}

void half_set_identity(HalfMatrix& M) {
  for (auto& row : M.e)
    for (HalfSpan& x : row) x.n = 0;
  M.e[0][0].c[0] = M.e[1][1].c[0] = 1;
  M.e[0][0].n = M.e[1][1].n = 1;
}

// s div x^k and s mod x^k (trimmed), on s's storage.
HalfSpan half_high(HalfSpan s, uint32_t k) {
  return s.n > k ? HalfSpan{s.c + k, s.n - k, s.room - k} : HalfSpan{s.c, 0, s.room};
}
HalfSpan half_low(HalfSpan s, uint32_t k) {
  HalfSpan r{s.c, s.n < k ? s.n : k, s.room};
  half_trim(r);
  return r;
}

// dest := the n words of src; dest needs n words and overlaps src only if it is src.
void half_copy(HalfSpan& dest, const uint32_t* src, uint32_t n) {
  KELBO_HALF_ROOM(dest, n);
  for (uint32_t i = 0; i < n; ++i) dest.c[i] = src[i];
  dest.n = n;
}

// The longest entry of M.
uint32_t half_entry_length(const HalfMatrix& M) {
  uint32_t n = 0;
  for (const auto& row : M.e)
    for (const HalfSpan& x : row) n = std::max(n, x.n);
  return n;
}

// z := z + t for the t_n words of t, trimmed; z needs max(z.n, t_n) words.
void half_add(const Field& F, HalfSpan& z, const uint32_t* t, uint32_t t_n) {
  KELBO_HALF_ROOM(z, t_n);
  for (uint32_t i = z.n; i < t_n; ++i) z.c[i] = 0;
  for (uint32_t i = 0; i < t_n; ++i) z.c[i] = field_add(F, z.c[i], t[i]);
  if (z.n < t_n) z.n = t_n;
  half_trim(z);
}

// z := x y (its length 0 when an operand is zero); z needs x.n + y.n - 1
// words and overlaps neither. A constant operand scales the other.
void half_mul(Engine& E, HalfSpan& z, HalfSpan x, HalfSpan y) {
  if (x.n == 0 || y.n == 0) {
    z.n = 0;
    return;
  }
  KELBO_HALF_ROOM(z, uint64_t{x.n} + y.n - 1);
  if (x.n == 1 || y.n == 1) {
    const HalfSpan s = x.n == 1 ? y : x;
    const uint32_t t = x.n == 1 ? x.c[0] : y.c[0];
    for (uint32_t i = 0; i < s.n; ++i) z.c[i] = field_mul(E.field, t, s.c[i]);
    z.n = s.n;
    return;
  }
  E.mul_spans(z.c, x.c, x.n, y.c, y.n);
  z.n = x.n + y.n - 1;
}

// z := x0 y0 + x1 y1, trimmed; z and t (scratch) each need the longer
// product's words and overlap no operand.
void half_dot(Engine& E, HalfSpan& z, HalfSpan x0, HalfSpan y0, HalfSpan x1, HalfSpan y1, HalfSpan t) {
  half_mul(E, z, x0, y0);
  half_mul(E, t, x1, y1);
  half_add(E.field, z, t.c, t.n);
}

// x := x - q y, trimmed; x needs max(x.n, q.n + y.n - 1) words.
void half_sub_mul(Engine& E, HalfSpan& x, HalfSpan q, HalfSpan y) {
  if (y.n == 0) return;
  ArenaMark mark(E.ws.arena);
  HalfSpan t = half_take(E.ws.arena, q.n + y.n - 1);
  if (q.n <= half_short_quotient) {
    poly_mul_schoolbook(E.field, E.kernels, t.c, q.c, q.n, y.c, y.n);
    t.n = q.n + y.n - 1;
  } else {
    half_mul(E, t, q, y);
  }
  KELBO_HALF_ROOM(x, t.n);
  for (uint32_t i = x.n; i < t.n; ++i) x.c[i] = 0;
  if (x.n < t.n) x.n = t.n;
  for (uint32_t i = 0; i < t.n; ++i) x.c[i] = field_sub(E.field, x.c[i], t.c[i]);
  half_trim(x);
}

// z := x^k h + t, trimmed; z needs max(k + h.n, t.n) words and overlaps
// neither h nor t.
void half_shift_add(const Field& F, HalfSpan& z, HalfSpan h, uint32_t k, HalfSpan t) {
  const uint32_t n = h.n == 0 ? t.n : std::max(k + h.n, t.n);
  KELBO_HALF_ROOM(z, n);
  for (uint32_t i = 0; i < n; ++i) {
    uint32_t v = i < t.n ? t.c[i] : 0;
    if (i >= k && i - k < h.n) v = field_add(F, v, h.c[i - k]);
    z.c[i] = v;
  }
  z.n = n;
  half_trim(z);
}

// (c, d) := x^k (c0, d0) + M (a mod x^k, b mod x^k): the matrix M of the
// tops a div x^k, b div x^k, with (c0, d0) = M (tops), applied to a and b.
// c and d need room for the results and may be a's and b's storage (these
// are read first); neither overlaps c0 or d0.
void half_lift(Engine& E, HalfSpan& c, HalfSpan& d, HalfSpan c0, HalfSpan d0, const HalfMatrix& M, HalfSpan a,
               HalfSpan b, uint32_t k) {
  const HalfSpan al = half_low(a, k), bl = half_low(b, k);
  const uint64_t room = uint64_t{half_entry_length(M)} + k;
  ArenaMark mark(E.ws.arena);
  HalfSpan tc = half_take(E.ws.arena, room), td = half_take(E.ws.arena, room), t = half_take(E.ws.arena, room);
  half_dot(E, tc, M.e[0][0], al, M.e[0][1], bl, t);
  half_dot(E, td, M.e[1][0], al, M.e[1][1], bl, t);
  half_shift_add(E.field, c, c0, k, tc);
  half_shift_add(E.field, d, d0, k, td);
}

// N := S R, trimmed; N's entries have room for the products and overlap no
// entry of S or R.
void half_matrix_mul(Engine& E, HalfMatrix& N, const HalfMatrix& S, const HalfMatrix& R) {
  ArenaMark mark(E.ws.arena);
  const HalfSpan t = half_take(E.ws.arena, uint64_t{half_entry_length(S)} + half_entry_length(R));
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 2; ++j) half_dot(E, N.e[i][j], S.e[i][0], R.e[0][j], S.e[i][1], R.e[1][j], t);
}

// q := c div d and c := c mod d (trimmed); d nonzero, c.n >= d.n; q needs
// c.n - d.n + 1 words and overlaps neither.
void half_divide(Engine& E, HalfSpan& q, HalfSpan& c, HalfSpan d) {
  const Field& F = E.field;
  const uint32_t k = c.n - d.n, dm = d.n - 1;
  KELBO_HALF_ROOM(q, k + 1);
  if (k < half_short_quotient) {
    // q from the tops c_dm .. c_(dm+k) and d_(dm-k) .. d_dm by elimination in
    // place (that part of c is not in the remainder), then c - q d below x^dm
    // through one product of q with the low dm coefficients of d.
    const uint32_t inv = field_inv(F, d.c[dm]);
    uint32_t* u = c.c + dm;
    for (uint32_t j = k + 1; j-- > 0;) {
      const uint32_t t = field_mul(F, u[j], inv);
      q.c[j] = t;
      const uint32_t reach = j < dm ? j : dm;
      for (uint32_t s = 1; s <= reach; ++s) u[j - s] = field_sub(F, u[j - s], field_mul(F, t, d.c[dm - s]));
    }
    if (dm > 0) {
      ArenaMark mark(E.ws.arena);
      uint32_t* qd = arena_take(E.ws.arena, k + dm);
      poly_mul_schoolbook(F, E.kernels, qd, q.c, k + 1, d.c, dm);
      for (uint32_t i = 0; i < dm; ++i) c.c[i] = field_sub(F, c.c[i], qd[i]);
    }
  } else {
    // q is the reversal of rev(c) / rev(d) to precision k + 1; only the low
    // dm coefficients of c - q d are formed.
    ScratchArena& A = E.ws.arena;
    ArenaMark mark(A);
    const uint32_t mr = dm < k ? dm : k;  // rev(d) matters only below x^(k + 1)
    uint32_t* r = arena_take(A, mr + 1);
    for (uint32_t i = 0; i <= mr; ++i) r[i] = d.c[dm - i];
    uint32_t* v = arena_take(A, k + 1);
    const uint32_t lv = reversed_inverse(E, v, r, mr, k);
    {
      ArenaMark top_mark(A);
      uint32_t* top = arena_take(A, k + 1);
      uint32_t* qr = arena_take(A, k + lv);
      for (uint32_t j = 0; j <= k; ++j) top[j] = c.c[c.n - 1 - j];
      E.mul_spans(qr, top, k + 1, v, lv);
      for (uint32_t i = 0; i <= k; ++i) q.c[i] = qr[k - i];
    }
    if (dm > 0) {
      uint32_t* qd = arena_take(A, k + d.n);
      E.mul_spans(qd, q.c, k + 1, d.c, d.n);
      for (uint32_t i = 0; i < dm; ++i) c.c[i] = field_sub(F, c.c[i], qd[i]);
    }
  }
  q.n = k + 1;
  c.n = dm;
  half_trim(c);
}

// One division step, (R, S) := (S, R mod S) for S nonzero, deg R >= deg S,
// with N's rows (when given) following: row 0 := row 1, row 1 := row 0 - q
// row 1. In place; N's entries need room for the new row.
void half_step(Engine& E, HalfSpan& R, HalfSpan& S, HalfMatrix* N) {
  ArenaMark step(E.ws.arena);
  HalfSpan q = half_take(E.ws.arena, R.n - S.n + 1);
  half_divide(E, q, R, S);
  if (N) {
    half_sub_mul(E, N->e[0][0], q, N->e[1][0]);
    half_sub_mul(E, N->e[0][1], q, N->e[1][1]);
    std::swap(N->e[0], N->e[1]);
  }
  std::swap(R, S);
}

// x := s x + t0 x^shift y + t1 x^(shift + 1) y over its first len words
// (x zero past x.n), trimmed; three products below 3 p^2 < 2^64 a
// coefficient. x needs len words and overlaps no part of y.
// Where both of y's terms are in reach (shift + 1 <= i < shift + y.n) the
// sums go in vector lanes when the field fits them (euclid_lanes.hpp).
void half_combine(const Engine& E, HalfSpan& x, uint32_t len, uint32_t s, HalfSpan y, uint32_t shift, uint32_t t0,
                  uint32_t t1) {
  const Field& F = E.field;
  KELBO_HALF_ROOM(x, len);
  for (uint32_t i = x.n; i < len; ++i) x.c[i] = 0;
  auto one = [&](uint32_t i) {
    const uint32_t j = i - shift;
    uint64_t v = uint64_t{s} * x.c[i];
    if (j < y.n) v += uint64_t{t0} * y.c[j];
    if (j >= 1 && j - 1 < y.n) v += uint64_t{t1} * y.c[j - 1];
    x.c[i] = field_reduce(F, v);
  };
  const uint32_t low = shift < len ? shift : len;
  for (uint32_t i = 0; i < low; ++i) x.c[i] = field_reduce(F, uint64_t{s} * x.c[i]);
  uint32_t i = low;
  const uint32_t from = shift + 1, to = std::min(len, shift + y.n);
  if (E.kernels.euclid_combine && from < to && euclid_lanes_fit(F)) {
    for (; i < from; ++i) one(i);
    E.kernels.euclid_combine(F, x.c + from, y.c + 1, y.c, to - from, s, t0, t1);
    i = to;
  }
  for (; i < len; ++i) one(i);
  x.n = len;
  half_trim(x);
}

// The words of N's entry (0, c) once row 1 times x^k (and x^(k - 1)) is
// added: a zero entry of row 1 adds nothing.
uint32_t half_row_length(const HalfMatrix& N, int c, uint32_t k) {
  const HalfSpan &x = N.e[0][c], &y = N.e[1][c];
  return y.n == 0 ? x.n : std::max(x.n, k + y.n);
}

// One division step as half_step, without an inversion: R := s^(k + 1) R - Q S
// for the pseudo-quotient Q (s = S's leading coefficient), whose remainder is
// R mod S up to a nonzero factor; N's row 0 takes the same combination of
// row 1, so that (R, S) stay N (a, b) exactly and only the monic gcd at the
// end inverts. R's two top coefficients go in each pass, R := s^2 R - (s r)
// x^(j + 1) S - r' x^j S with r its leading coefficient and r' the next one
// after the first elimination.
void half_step_scaled(Engine& E, HalfSpan& R, HalfSpan& S, HalfMatrix* N) {
  const Field& F = E.field;
  const uint32_t dm = S.n - 1, s = S.c[dm], s2 = field_mul(F, s, s);
  while (R.n >= S.n) {
    const uint32_t k = R.n - S.n, top = R.n - 1, r = R.c[top];
    if (k == 0) {
      // R := s R - r S.
      const uint32_t t = F.p - r;
      R.n = dm;
      half_combine(E, R, dm, s, S, 0, t, 0);
      if (N)
        for (int c = 0; c < 2; ++c) half_combine(E, N->e[0][c], half_row_length(*N, c, 0), s, N->e[1][c], 0, t, 0);
      break;
    }
    const uint32_t below = dm > 0 ? S.c[dm - 1] : 0;
    const uint32_t next = field_reduce(F, uint64_t{s} * R.c[top - 1] + uint64_t{F.p - r} * below);
    const uint32_t t1 = F.p - field_mul(F, s, r), t0 = next == 0 ? 0 : F.p - next;
    R.n = top - 1;
    half_combine(E, R, top - 1, s2, S, k - 1, t0, t1);
    if (N)
      for (int c = 0; c < 2; ++c) half_combine(E, N->e[0][c], half_row_length(*N, c, k), s2, N->e[1][c], k - 1, t0, t1);
  }
  if (N) std::swap(N->e[0], N->e[1]);
  std::swap(R, S);
}

// Division steps from (R, S) until the newest remainder S has degree below m
// (m = 0: until it is zero); as half_step, each step without an inversion.
void half_remainders(Engine& E, HalfSpan& R, HalfSpan& S, uint32_t m, HalfMatrix* N) {
  while (S.n > m) half_step_scaled(E, R, S, N);
}

// (c, d) := the consecutive remainders of a and b with deg c >= ceil(n / 2) >
// deg d, n = deg a > deg b, and N (when given) := their matrix, (c, d) =
// N (a, b). c and d need a.n words, N's entries n - ceil(n / 2) + 1; none
// overlaps a or b. Plain division steps below degree base.
void half_gcd_matrix(Engine& E, uint32_t base, HalfSpan a, HalfSpan b, HalfMatrix* N, HalfSpan& c,
                     HalfSpan& d) {
  const uint32_t n = a.n - 1, m = n - n / 2;
  if (n < base || n < 2 || b.n <= m) {
    half_copy(c, a.c, a.n);
    half_copy(d, b.c, b.n);
    if (N) half_set_identity(*N);
    half_remainders(E, c, d, m, N);
    return;
  }
  ScratchArena& A = E.ws.arena;
  ArenaMark mark(A);
  const uint32_t n0 = n - m;      // the degree of the top a div x^m
  const uint64_t room = n - m + 1;  // entries of degree up to deg a - deg c
  // The first half: the tops' matrix R, lifted to a and b.
  HalfMatrix R = half_matrix_take(A, room);
  {
    ArenaMark tops(A);
    HalfSpan c0 = half_take(A, n0 + 1), d0 = half_take(A, n0 + 1);
    half_gcd_matrix(E, base, half_high(a, m), half_high(b, m), &R, c0, d0);
    half_lift(E, c, d, c0, d0, R, a, b, m);
  }
  if (d.n > m) {
    // One division step, (c, d) := (d, c mod d), whose quotient R takes on
    // (only needed when N is).
    half_step(E, c, d, N ? &R : nullptr);
    if (d.n > m) {
      // The second half from the tops above x^k, chosen so that their degree
      // 2 (l - m) halves to l - m and lifts back to m.
      const uint32_t l = c.n - 1, k = 2 * m - l, n1 = l - k;
      HalfMatrix S = half_matrix_take(A, n1 - n1 / 2 + 1);
      HalfSpan g0 = half_take(A, n1 + 1), h0 = half_take(A, n1 + 1);
      half_gcd_matrix(E, base, half_high(c, k), half_high(d, k), &S, g0, h0);
      half_lift(E, c, d, g0, h0, S, c, d, k);
      if (N) half_matrix_mul(E, *N, S, R);
      return;
    }
  }
  if (N)
    for (int i = 0; i < 2; ++i)
      for (int j = 0; j < 2; ++j) half_copy(N->e[i][j], R.e[i][j].c, R.e[i][j].n);
}

}  // namespace
}  // namespace detail

namespace detail {
// Arena words of half_divide for c of degree at most n and a quotient of
// degree at most k (products' own scratch aside).
uint64_t half_divide_words(uint64_t n, uint64_t k) {
  const uint64_t inverse = 2 * arena_words(2 * k + 1);
  const uint64_t quotient = arena_words(k + 1) + arena_words(2 * k + 1);
  return 2 * arena_words(k + 1) + std::max({inverse, quotient, arena_words(n + 1)});
}

// Arena words of half_gcd_matrix for a of degree at most n, its outputs and
// the products' own scratch aside. The tops of both halves have degree at
// most n / 2, their matrices' entries at most n / 4 + 1 coefficients.
uint64_t half_gcd_matrix_words(uint64_t n) {
  if (n < 2) return 0;
  const uint64_t m = n - n / 2, n0 = n / 2, room = n - m + 1;
  const uint64_t inner = half_gcd_matrix_words(n0);
  const uint64_t tops = 2 * arena_words(n0 + 1);
  const uint64_t first = tops + std::max(inner, 3 * arena_words(n0 / 2 + 1 + m));
  const uint64_t step = arena_words(room) + std::max(half_divide_words(n, n - m), arena_words(room));
  const uint64_t second =
      4 * arena_words(n0 - n0 / 2) + tops + std::max({inner, 3 * arena_words(m + 1), arena_words(room + 1)});
  return 4 * arena_words(room) + std::max({first, step, second});
}

// Arena words of poly_gcd_half on degree D (products' own scratch aside).
uint64_t gcd_half_words(uint64_t D) {
  return 4 * arena_words(D + 1) + std::max(half_gcd_matrix_words(D), arena_words(D + 1) + half_divide_words(D, D));
}

}  // namespace detail

void Engine::poly_gcd_half(PolyBlock* dest, const PolyBlock* a, const PolyBlock* b, uint32_t base) {
  const uint32_t top = a->deg > b->deg ? a->deg : b->deg;
  if (a->deg == 0 || b->deg == 0) {
    poly_gcd_euclid(dest, a, b);  // the answers for zero and constant operands
    return;
  }
  using detail::HalfSpan;
  ScratchArena& A = ws.arena;
  ArenaMark mark(A);
  HalfSpan R = detail::half_take(A, top + 1), S = detail::half_take(A, top + 1);
  HalfSpan X = detail::half_take(A, top + 1), Y = detail::half_take(A, top + 1);
  const PolyBlock* hi = a->deg > b->deg ? a : b;
  const PolyBlock* lo = hi == a ? b : a;
  detail::half_copy(R, hi->coeffs(), hi->deg + 1);
  detail::half_copy(S, lo->coeffs(), lo->deg + 1);
  while (S.n > 0) {
    const uint32_t n = R.n - 1;
    if (n < base) {
      detail::half_remainders(*this, R, S, 0, nullptr);
      break;
    }
    if (S.n < R.n && S.n > n - n / 2) {
      // Down to a pair of degrees on both sides of n / 2.
      detail::half_gcd_matrix(*this, base, R, S, nullptr, X, Y);
      std::swap(R, X);
      std::swap(S, Y);
      if (S.n == 0) break;
    }
    detail::half_step(*this, R, S, nullptr);
  }
  KELBO_ROOM(dest, R.n);
  const uint32_t inv = field_inv(field, R.c[R.n - 1]);
  uint32_t* dc = dest->coeffs();
  for (uint32_t i = 0; i < R.n; ++i) dc[i] = field_mul(field, R.c[i], inv);
  dest->deg = R.n - 1;
}

}  // namespace kelbo

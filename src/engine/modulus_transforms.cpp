#include "engine/modulus_transforms.hpp"

#include "engine/add_sub.hpp"
#include "kernels/transform.hpp"

namespace kelbo {

namespace {

// The cyclic length of the divisor's products Q g: transform_length(m), or
// the admissible length N below it when the e = m - N low coefficients that
// wrap onto others are few (e <= N / 8): rem_by_spectra takes them apart, the
// low e of Q g from the low e of Q and of g.
uint64_t divisor_length(uint32_t m) {
  const uint64_t N = transform_length(m);
  if (m < transform_wrap_min || N == m) return N;
  const uint64_t below = transform_length_below(m);
  return below != 0 && m - below <= below / 8 ? below : N;
}

}  // namespace

void modulus_keep_spectra(const Field& F, const ProductTables& T, ScratchArena& arena, ModulusSpectra& S,
                          const PolyBlock* g, const PolyBlock* v, uint32_t L) {
  const uint32_t m = g->deg;
  if (m < 2 || L < m) return;
  const uint32_t q = L - m < m - 2 ? L - m : m - 2;
  if (!product_by_transform(T, q + 1, m + 1)) return;
  // The quotient's product may wrap: its top comes from the tops of the
  // dividend and G (rem_by_spectra).
  const uint64_t n1 = transform_product_length(q + 1, q + 1), n2 = divisor_length(m);
  if (n1 == 0 || n1 > T.set.max_len || n2 > T.set.max_len) return;
  const uint32_t k = transform_primes_for(T.set, q + 1);
  S.fast_q = q;
  S.primes = k;
  S.n1 = n1;
  S.n2 = n2;
  S.words.resize(static_cast<std::size_t>(transform_spectrum_words(T.set, k, n1 + n2)));
  // G = floor(x^(m + q) / g) is the reversal of v's first q + 1 coefficients.
  ArenaMark mark(arena);
  uint32_t* G = arena_take(arena, q + 1);
  for (uint32_t i = 0; i <= q; ++i) G[q - i] = i <= v->deg ? (*v)[i] : 0;
  transform_forward(T.set, k, n1, S.words.data(), G, q + 1);
  // g modulo x^n2 - 1: its coefficients from n2 on fold onto the low ones.
  uint32_t* folded = arena_take(arena, m + 1);
  for (uint32_t i = 0; i <= m; ++i) folded[i] = (*g)[i];
  for (uint64_t i = n2; i <= m; ++i) folded[i - n2] = field_add(F, folded[i - n2], folded[i]);
  transform_forward(T.set, k, n2, S.words.data() + transform_spectrum_words(T.set, k, n1), folded,
                    n2 <= m ? n2 : m + 1);
}

uint64_t modulus_spectra_words(uint32_t D) {
  return transform_spectrum_words_max(transform_length(2 * uint64_t{D} + 1) + transform_length(uint64_t{D} + 1));
}

uint64_t rem_by_spectra_words(uint32_t D) {
  const uint64_t n1 = transform_length(2 * uint64_t{D} + 1), n2 = transform_length(uint64_t{D} + 1);
  // The points, Q and the low coefficients; a wrapped quotient's top, G's
  // top and the tops' product (at most 2 n1 in all, e <= n1 / 8).
  return arena_words(transform_spectrum_words_max(n1 > n2 ? n1 : n2)) + 2 * arena_words(uint64_t{D} + 1) +
         arena_words(2 * n1);
}

namespace {

// d[0 .. m) := a - Q g below x^m for a divisor length n2 below m (e = m - n2
// <= n2 / 8, divisor_length): Q g (degree n, equal to a from x^m up) modulo
// x^n2 - 1 holds in slot j the coefficients j, j + n2 and j + 2 n2 (3 n2 >
// n); those from m up are a's, and of the two below m in the slots j < e the
// low one comes from the low e coefficients of Q and g, as the top of the
// product of their reversals. low has room for n2 words.
void rem_wrapped_divisor(const Field& F, const ProductTables& T, ScratchArena& arena, uint32_t* d, const uint32_t* a,
                         uint32_t n, uint32_t m, const uint32_t* Q, uint32_t lq, const PolyBlock* g,
                         const ModulusSpectra& S, uint32_t* points, uint32_t* low, const TransformTeam* team) {
  const uint64_t n2 = S.n2, e = m - n2;
  ArenaMark mark(arena);
  // Q modulo x^n2 - 1 where it is longer.
  const uint32_t* q = Q;
  if (lq > n2) {
    uint32_t* folded = arena_take(arena, static_cast<std::size_t>(n2));
    for (uint64_t i = 0; i < n2; ++i) folded[i] = Q[i];
    for (uint64_t i = n2; i < lq; ++i) folded[i - n2] = field_add(F, folded[i - n2], Q[i]);
    q = folded;
    lq = static_cast<uint32_t>(n2);
  }
  transform_product_by(T.set, S.primes, n2, S.words.data() + transform_spectrum_words(T.set, S.primes, S.n1), q, lq,
                       points, low, 0, n2, team);
  // The low e coefficients of Q g, reversed: the top of the reversals' product.
  uint32_t* qr = arena_take(arena, static_cast<std::size_t>(e));
  uint32_t* gr = arena_take(arena, static_cast<std::size_t>(e));
  uint32_t* lowest = arena_take(arena, static_cast<std::size_t>(e));
  for (uint64_t i = 0; i < e; ++i) {
    qr[e - 1 - i] = i < lq ? Q[i] : 0;
    gr[e - 1 - i] = (*g)[i];
  }
  uint32_t* scratch = arena_take(arena, static_cast<std::size_t>(transform_wrapped_top_words(e)));
  transform_wrapped_top(lowest, qr, gr, e, T.set, scratch, team);
  for (uint64_t j = 0; j < n2; ++j) {
    // What slot j holds from x^m up.
    uint32_t known = 0;
    if (j + n2 >= m && j + n2 <= n) known = a[j + n2];
    if (j + 2 * n2 <= n) known = field_add(F, known, a[j + 2 * n2]);
    const uint32_t below = field_sub(F, low[j], known);  // (Q g)_j, and (Q g)_(j + n2) for j < e
    if (j < e) {
      const uint32_t lo = lowest[e - 1 - j];
      d[j] = field_sub(F, a[j], lo);
      d[j + n2] = field_sub(F, a[j + n2], field_sub(F, below, lo));
    } else {
      d[j] = field_sub(F, a[j], below);
    }
  }
}

}  // namespace

bool rem_by_spectra(const Field& F, const ProductTables& T, ScratchArena& arena, PolyBlock* dest, const uint32_t* a,
                    uint32_t n, const ModulusSpectra& S, const PolyBlock* g, const PolyBlock* v,
                    const TransformTeam* team) {
  if (S.words.empty()) return false;
  const uint32_t m = g->deg;
  if (n < m || n - m > S.fast_q) return false;
  const uint32_t k = n - m, q = S.fast_q, primes = S.primes;
  const uint64_t n1 = S.n1, n2 = S.n2;
  ArenaMark mark(arena);
  uint32_t* points = arena_take(arena, static_cast<std::size_t>(transform_spectrum_words(T.set, primes, n1 > n2 ? n1 : n2)));
  uint32_t* Q = arena_take(arena, k + 1);
  uint32_t* low = arena_take(arena, m);
  // Q = floor(floor(a / x^m) G / x^q): coefficients q .. q + k of the product,
  // of length q + k + 1. Where that passes n1, its top e coefficients wrap
  // onto 0 .. e - 1 (below q): they come from the top e coefficients of the
  // dividend and of G (G[q - i] = v[i]).
  const uint64_t len = uint64_t{q} + k + 1, clean = len < n1 ? len : n1;
  transform_product_by(T.set, primes, n1, S.words.data(), a + m, k + 1, points, Q, q, clean, team);
  if (len > n1) {
    const uint64_t e = len - n1;
    ArenaMark tops(arena);
    uint32_t* G_top = arena_take(arena, static_cast<std::size_t>(e));
    for (uint64_t j = 0; j < e; ++j) G_top[j] = e - 1 - j <= v->deg ? (*v)[e - 1 - j] : 0;
    uint32_t* scratch = arena_take(arena, static_cast<std::size_t>(transform_wrapped_top_words(e)));
    transform_wrapped_top(Q + (clean - q), a + n - e + 1, G_top, e, T.set, scratch, team);
  }
  uint32_t* d = dest->coeffs();
  if (n2 >= m) {
    // Q g modulo x^n2 - 1, its low m coefficients.
    transform_product_by(T.set, primes, n2, S.words.data() + transform_spectrum_words(T.set, primes, n1), Q, k + 1,
                         points, low, 0, m, team);
    // The cyclic coefficient j also holds (Q g)_(j + n2) = a_(j + n2) where
    // j + n2 <= n; two plain loops, which the compiler vectorizes.
    const uint32_t wrapped = n >= n2 ? static_cast<uint32_t>(n - n2 + 1 < m ? n - n2 + 1 : m) : 0;
    for (uint32_t j = 0; j < wrapped; ++j) d[j] = field_sub(F, a[j], field_sub(F, low[j], a[j + n2]));
    for (uint32_t j = wrapped; j < m; ++j) d[j] = field_sub(F, a[j], low[j]);
  } else {
    rem_wrapped_divisor(F, T, arena, d, a, n, m, Q, k + 1, g, S, points, low, team);
  }
  dest->deg = m - 1;
  poly_trim(dest);
  return true;
}

}  // namespace kelbo

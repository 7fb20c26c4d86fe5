// Modular composition g(h) mod f by baby steps and giant steps.
#pragma once
#include "poly/divide.hpp"
#include "poly/engine.hpp"

namespace kelbo {

// Words that hold the m + 1 pointers of the table.
inline uint64_t comp_pointer_words(uint64_t m) { return (m + 1) * (sizeof(PolyBlock*) / sizeof(uint32_t)); }

// With m = ceil_sqrt(n), n = deg f, and the groups G_k(y) = g_(mk) + ... +
// g_(mk+m-1) y^(m-1): g(h) = sum_k (h^m)^k G_k(h). The baby steps form every
// G_k(h) as scalar combinations of the table h^0 .. h^(m-1), one coefficient
// column at a time, in place in the table; the giant steps multiply each by its
// own power of h^m.
template <class Mul>
void Engine<Mul>::poly_compose_mod(PolyBlock* result, const PolyBlock* g, const PolyBlock* h, const Modulus& M) {
  const uint32_t n = M.g->deg;
  if (n == 0) {
    poly_set_constant(result, 0);
    return;
  }
  const Field& F = field;
  const uint32_t m = ceil_sqrt(n);
  ArenaMark mark(ws.arena);
  PolyBlock** table = reinterpret_cast<PolyBlock**>(arena_take(ws.arena, comp_pointer_words(m)));
  for (uint32_t i = 0; i <= m; ++i) table[i] = arena_block(ws.arena, n);
  PolyBlock* W = arena_block(ws.arena, n + 2 * m + 1);
  uint32_t* acc = arena_take(ws.arena, m);

  // Table of powers: T[i] = h^i mod f for i = 0 .. m.
  poly_set_constant(table[0], 1);
  for (uint32_t i = 1; i <= m; ++i) poly_mulmod(table[i], table[i - 1], h, M);

  // The coefficients of g, padded with zeros so that every g_(mk+l) read below
  // (all below m^2 < n + 2m) is stored.
  poly_copy(W, g);
  uint32_t* wc = W->coeffs();
  for (uint32_t i = W->deg + 1; i <= n + 2 * m; ++i) wc[i] = 0;
  if (W->deg < n + 2 * m) W->deg = n + 2 * m;

  // Baby steps. Column j reads index j of the old entries before writing it,
  // and the degree fields stay as built until every column is done.
  for (uint32_t j = n; j-- > 0;) {
    for (uint32_t k = 0; k < m; ++k) acc[k] = 0;
    for (uint32_t l = m; l-- > 0;) {
      if (table[l]->deg < j) continue;
      const uint32_t c = (*table[l])[j];
      for (uint32_t k = m; k-- > 0;) acc[k] = field_add(F, acc[k], field_mul(F, wc[m * k + l], c));
    }
    for (uint32_t k = m; k-- > 0;) (*table[k])[j] = acc[k];
  }
  for (uint32_t k = m; k-- > 0;) {
    table[k]->deg = n - 1;
    poly_trim(table[k]);
  }

  poly_copy(result, table[0]);  // G_0(h)
  if (m == 1) {
    poly_trim(result);
    return;
  }

  // Giant steps: T[0] runs through h^(m i); T[i] becomes h^(m i) G_i(h).
  poly_copy(table[0], table[m]);
  poly_mulmod(table[1], table[0], table[1], M);
  poly_add(result, result, table[1]);
  for (uint32_t i = 2; i < m; ++i) {
    poly_mulmod(table[0], table[0], table[m], M);
    poly_mulmod(table[i], table[0], table[i], M);
    poly_add(result, result, table[i]);
  }
  poly_trim(result);
}

}  // namespace kelbo

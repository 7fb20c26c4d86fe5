// Modular composition g(h) mod f by baby steps and giant steps.
#pragma once
#include "poly/divide.hpp"
#include "poly/engine.hpp"

namespace kelbo {

// With m = ceil_sqrt(n), n = deg f, and the groups G_k(y) = g_(mk) + ... +
// g_(mk+m-1) y^(m-1): g(h) = sum_k (h^m)^k G_k(h). The baby steps form every
// G_k(h) as scalar combinations of the table h^0 .. h^(m-1), one coefficient
// column at a time, in place in the table; the giant steps multiply each by its
// own power of h^m.
template <class Mul>
void Engine<Mul>::poly_compose_mod(PolyBlock* result, const PolyBlock* g, const PolyBlock* h,
                                   const Modulus& M) {
  const uint32_t n = M.g->deg;
  if (n == 0) {
    poly_set_constant(result, 0);
    return;
  }
  const uint32_t m = ceil_sqrt(n);
  KELBO_SCRATCH(m <= ws.comp_steps);
  PolyBlock** T = ws.comp_table;
  PolyBlock* W = ws.comp_work;

  // Table of powers: T[i] = h^i mod f for i = 0 .. m.
  poly_set_constant(T[0], 1);
  for (uint32_t i = 1; i <= m; ++i) {
    poly_mul(W, T[i - 1], const_cast<PolyBlock*>(h));
    poly_rem_pre(T[i], W, M);
  }

  // The coefficients of g, padded with zeros so that every g_(mk+l) read below
  // (all below m^2 < n + 2m) is stored.
  poly_copy(W, g);
  uint32_t* wc = W->coeffs();
  for (uint32_t i = W->deg + 1; i <= n + 2 * m; ++i) wc[i] = 0;
  if (W->deg < n + 2 * m) W->deg = n + 2 * m;

  // Baby steps. Column j reads index j of the old entries before writing it,
  // and the degree fields stay as built until every column is done.
  uint32_t* acc = ws.comp_acc;
  for (uint32_t j = n + 1; j-- > 0;) {
    for (uint32_t k = 0; k < m; ++k) acc[k] = 0;
    for (uint32_t l = m; l-- > 0;) {
      if (T[l]->deg < j) continue;
      const uint32_t c = (*T[l])[j];
      for (uint32_t k = m; k-- > 0;) acc[k] = field_add(acc[k], field_mul(wc[m * k + l], c));
    }
    for (uint32_t k = m; k-- > 0;) (*T[k])[j] = acc[k];
  }
  for (uint32_t k = m; k-- > 0;) {
    T[k]->deg = n;
    poly_trim(T[k]);
  }

  poly_copy(result, T[0]);  // G_0(h)
  if (m == 1) {
    poly_trim(result);
    return;
  }

  // Giant steps: T[0] runs through h^(m i); T[i] becomes h^(m i) G_i(h).
  poly_copy(T[0], T[m]);
  poly_mul(W, T[0], T[1]);
  poly_rem_pre(T[1], W, M);
  poly_add(result, result, T[1]);
  for (uint32_t i = 2; i < m; ++i) {
    poly_mul(W, T[0], T[m]);
    poly_rem_pre(T[0], W, M);
    poly_mul(W, T[0], T[i]);
    poly_rem_pre(T[i], W, M);
    poly_add(result, result, T[i]);
  }
  poly_trim(result);
}

}  // namespace kelbo

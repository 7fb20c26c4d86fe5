// Division through a precomputed reversed inverse, and the gcd.
#pragma once
#include <utility>

#include "poly/engine.hpp"

namespace kelbo {

template <class Mul>
Modulus Engine<Mul>::modulus_build(const Polynomial& g, uint32_t L) {
  const uint32_t m = g->deg;
  const uint32_t q = L - m;  // the largest degree a quotient can have
  Polynomial v = poly_new(q);
  PolyBlock* r = ws.quotient_reversed;
  KELBO_ROOM(r, m + 1);
  for (uint32_t c = 0; c <= m; ++c) (*r)[m - c] = g[c];
  r->deg = m;
  poly_set_constant(v.get(), field_inv((*r)[0]));

  // Newton: v = 2v - v^2 rev(g), doubling the precision to C each round.
  PolyBlock* b = ws.product_scratch;
  PolyBlock* w = ws.quotient_product;
  for (uint64_t C = 2; (C >> 1) <= q; C <<= 1) {
    const uint32_t cut = static_cast<uint32_t>(C < q ? C : q);
    // Only r_0 .. r_min(C, m) take part; the higher ones come back later.
    r->deg = static_cast<uint32_t>(C < m ? C : m);
    poly_mul(b, v.get(), v.get());
    if (b->deg > cut) b->deg = cut;
    poly_mul(w, b, r);
    if (w->deg > cut) w->deg = cut;
    uint32_t* vc = v->coeffs();
    for (uint32_t i = v->deg + 1; i-- > 0;) vc[i] = field_add(vc[i], vc[i]);
    poly_sub(v.get(), v.get(), w);
  }
  return Modulus{std::move(v), g};
}

template <class Mul>
void Engine<Mul>::poly_quotient_pre(PolyBlock* dest, PolyBlock* a, const Modulus& M) {
  const uint32_t n = a->deg, m = M.g->deg;
  if (n < m) {
    poly_set_constant(dest, 0);
    return;
  }
  const uint32_t k = n - m;
  PolyBlock* v = M.v.get();
  const uint32_t v_deg = v->deg;
  if (v->deg > k) v->deg = k;  // only v_0 .. v_k enter a quotient of degree k
  PolyBlock* qr = ws.quotient_reversed;
  KELBO_ROOM(qr, k + 1);
  const uint32_t* ac = a->coeffs();
  uint32_t* rc = qr->coeffs();
  for (uint32_t j = 0; j <= k; ++j) rc[j] = ac[n - j];
  qr->deg = k;
  PolyBlock* qp = ws.quotient_product;
  poly_mul(qp, qr, v);
  uint32_t* pc = qp->coeffs();
  for (uint32_t j = qp->deg + 1; j <= k; ++j) pc[j] = 0;
  qp->deg = k;
  KELBO_ROOM(dest, k + 1);
  dest->deg = k;
  uint32_t* dc = dest->coeffs();
  for (uint32_t i = 0; i <= k; ++i) dc[i] = pc[k - i];
  poly_trim(dest);
  v->deg = v_deg;
}

template <class Mul>
void Engine<Mul>::poly_rem_pre(PolyBlock* dest, PolyBlock* a, const Modulus& M) {
  if (a->deg < M.g->deg) {
    poly_copy(dest, a);
    return;
  }
  poly_quotient_pre(ws.quotient_reversed, a, M);
  poly_mul(ws.quotient_product, ws.quotient_reversed, M.g.get());
  poly_sub(dest, a, ws.quotient_product);
  poly_trim(dest);
}

template <class Mul>
void Engine<Mul>::poly_gcd(PolyBlock* dest, const PolyBlock* a, const PolyBlock* b) {
  if (a->deg == 0) {
    if ((*a)[0] != 0) poly_set_constant(dest, 1);
    else poly_copy(dest, b);
    return;
  }
  if (b->deg == 0) {
    if ((*b)[0] != 0) poly_set_constant(dest, 1);
    else poly_copy(dest, a);
    return;
  }
  PolyBlock* R = ws.gcd_work_a;
  PolyBlock* S = ws.gcd_work_b;
  if (a->deg > b->deg) {
    poly_copy(R, a);
    poly_copy(S, b);
  } else {
    poly_copy(R, b);
    poly_copy(S, a);
  }
  // Single elimination steps, swapping roles when the dividend falls below
  // the divisor. The inverse of S's leading coefficient is kept until S
  // changes.
  uint32_t inv_lead = field_inv((*S)[S->deg]);
  while (S->deg > 0) {
    uint32_t* rc = R->coeffs();
    const uint32_t* sc = S->coeffs();
    const uint32_t ds = S->deg;
    const uint32_t shift = R->deg - ds;
    const uint32_t c = field_mul(rc[R->deg], inv_lead);
    for (uint32_t i = ds + 1; i-- > 0;) rc[i + shift] = field_sub(rc[i + shift], field_mul(c, sc[i]));
    poly_trim(R);
    if (R->deg < S->deg) {
      std::swap(R, S);
      if (S->deg > 0) inv_lead = field_inv((*S)[S->deg]);
    }
  }
  if ((*S)[0] != 0) {
    poly_set_constant(dest, 1);
    return;
  }
  poly_copy(dest, R);
  poly_trim(dest);
  uint32_t* dc = dest->coeffs();
  const uint32_t t = field_inv(dc[dest->deg]);
  for (uint32_t i = dest->deg + 1; i-- > 0;) dc[i] = field_mul(dc[i], t);
}

}  // namespace kelbo

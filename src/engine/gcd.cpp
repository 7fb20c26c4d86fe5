// The greatest common divisor: a plain remainder sequence below the
// crossover degree, the half-gcd from it on.
#include <utility>

#include "engine/arena_block.hpp"
#include "engine/engine.hpp"

namespace kelbo {

void Engine::poly_gcd(PolyBlock* dest, const PolyBlock* a, const PolyBlock* b) {
  const uint32_t top = a->deg > b->deg ? a->deg : b->deg;
  if (top < gcd_half_crossover) poly_gcd_euclid(dest, a, b);
  else poly_gcd_half(dest, a, b, gcd_half_base);
}

void Engine::poly_gcd_euclid(PolyBlock* dest, const PolyBlock* a, const PolyBlock* b) {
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
  const Field& F = field;
  ArenaMark mark(ws.arena);
  const uint32_t top = a->deg > b->deg ? a->deg : b->deg;
  PolyBlock* R = arena_block(ws.arena, top + 1);
  PolyBlock* S = arena_block(ws.arena, top + 1);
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
  uint32_t inv_lead = field_inv(F, (*S)[S->deg]);
  while (S->deg > 0) {
    uint32_t* rc = R->coeffs();
    const uint32_t* sc = S->coeffs();
    const uint32_t ds = S->deg;
    const uint32_t shift = R->deg - ds;
    // R -= c x^shift S as R + (p - c) x^shift S: one reduction a coefficient.
    const uint64_t minus_c = F.p - field_mul(F, rc[R->deg], inv_lead);
    for (uint32_t i = ds + 1; i-- > 0;) rc[i + shift] = field_reduce(F, rc[i + shift] + minus_c * sc[i]);
    poly_trim(R);
    if (R->deg < S->deg) {
      std::swap(R, S);
      if (S->deg > 0) inv_lead = field_inv(F, (*S)[S->deg]);
    }
  }
  if ((*S)[0] != 0) {
    poly_set_constant(dest, 1);
    return;
  }
  poly_copy(dest, R);
  poly_trim(dest);
  uint32_t* dc = dest->coeffs();
  const uint32_t t = field_inv(F, dc[dest->deg]);
  for (uint32_t i = dest->deg + 1; i-- > 0;) dc[i] = field_mul(F, dc[i], t);
}

}  // namespace kelbo

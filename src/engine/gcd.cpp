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
  // the divisor. No step inverts anything: R := s R - r x^shift S with r and
  // s the leading coefficients is R's remainder sequence up to a nonzero
  // factor, which the monic result drops; the one inversion is the last.
  while (S->deg > 0) {
    uint32_t* rc = R->coeffs();
    const uint32_t* sc = S->coeffs();
    const uint32_t ds = S->deg;
    const uint32_t shift = R->deg - ds;
    // s R[i] + (p - r) S[i] is below 2 p^2 < 2^63: one reduction a coefficient.
    const uint64_t s = sc[ds];
    const uint64_t minus_r = F.p - rc[R->deg];
    for (uint32_t i = 0; i < shift; ++i) rc[i] = field_reduce(F, s * rc[i]);
    for (uint32_t i = 0; i < ds; ++i) rc[i + shift] = field_reduce(F, s * rc[i + shift] + minus_r * sc[i]);
    // The top coefficient cancels.
    R->deg = R->deg - 1;
    poly_trim(R);
    if (R->deg < S->deg) std::swap(R, S);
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

// Binary powering, plain and modulo a Modulus.
#pragma once
#include "poly/divide.hpp"
#include "poly/engine.hpp"
#include "poly/mul.hpp"

namespace kelbo {

namespace detail {
// Right to left over the exponent's bits: sq runs through base^(2^k), acc
// collects the set bits; `step`(dest, x, y) forms dest := x y (a product, or
// a product reduced modulo f) with dest allowed to be x or y.
template <class Mul, class Step>
void power_by_squaring(Engine<Mul>& E, PolyBlock* result, const PolyBlock* base, uint32_t e, uint32_t room,
                       Step step) {
  if (e == 0) {
    poly_set_constant(result, 1);
    return;
  }
  ArenaMark mark(E.ws.arena);
  PolyBlock* sq = arena_block(E.ws.arena, room);
  PolyBlock* acc = arena_block(E.ws.arena, room);
  poly_copy(sq, base);
  if (e & 1) poly_copy(acc, base);
  else poly_set_constant(acc, 1);
  for (uint32_t rest = e >> 1; rest != 0; rest >>= 1) {
    step(sq, sq, sq);
    if (rest & 1) step(acc, acc, sq);
  }
  poly_copy(result, acc);
  poly_trim(result);
}
}  // namespace detail

template <class Mul>
void Engine<Mul>::poly_pow(PolyBlock* result, const PolyBlock* base, uint32_t e) {
  detail::power_by_squaring(*this, result, base, e, ws.max_degree + 1,
                            [this](PolyBlock* d, const PolyBlock* x, const PolyBlock* y) { poly_mul(d, x, y); });
}

namespace detail {
// result := (x + c)^e mod f (e >= 2) from the top bit down: a squaring per
// bit, and for a set bit a multiplication by x + c, which is a shift, a scaled
// addition and at most one subtraction of a multiple of f.
template <class Mul>
void power_of_linear(Engine<Mul>& E, PolyBlock* result, uint32_t c, uint32_t e, const Modulus& M) {
  const Field& F = E.field;
  const uint32_t n = M.g->deg;
  const uint32_t* g = M.g->coeffs();
  const uint32_t inv_lead = field_inv(F, g[n]);
  ArenaMark mark(E.ws.arena);
  PolyBlock* acc = arena_block(E.ws.arena, n + 1);
  uint32_t top = 31;
  while (!(e >> top)) --top;
  acc->deg = 1;
  (*acc)[0] = c;
  (*acc)[1] = 1;
  if (n == 1) E.poly_rem_pre(acc, acc, M);
  for (uint32_t bit = top; bit-- > 0;) {
    E.poly_mulmod(acc, acc, acc, M);
    if (!((e >> bit) & 1)) continue;
    uint32_t* a = acc->coeffs();
    const uint32_t d = poly_trimmed_degree(acc);
    if (d == 0 && a[0] == 0) continue;
    a[d + 1] = a[d];
    for (uint32_t i = d; i > 0; --i) a[i] = field_add(F, a[i - 1], field_mul(F, c, a[i]));
    a[0] = field_mul(F, c, a[0]);
    acc->deg = d + 1;
    if (d + 1 == n) {  // x^n: subtract (a_n / lc g) g
      const uint32_t t = field_mul(F, a[n], inv_lead);
      for (uint32_t i = 0; i < n; ++i) a[i] = field_sub(F, a[i], field_mul(F, t, g[i]));
      acc->deg = n - 1;
    }
    poly_trim(acc);
  }
  poly_copy(result, acc);
}
}  // namespace detail

template <class Mul>
void Engine<Mul>::poly_powmod(PolyBlock* result, const PolyBlock* base, uint32_t e, const Modulus& M) {
  if (e >= 2 && base->deg == 1 && (*base)[1] == 1) {
    detail::power_of_linear(*this, result, (*base)[0], e, M);
    return;
  }
  detail::power_by_squaring(
      *this, result, base, e, ws.max_degree + 1,
      [this, &M](PolyBlock* d, const PolyBlock* x, const PolyBlock* y) { poly_mulmod(d, x, y, M); });
}

}  // namespace kelbo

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

template <class Mul>
void Engine<Mul>::poly_powmod(PolyBlock* result, const PolyBlock* base, uint32_t e, const Modulus& M) {
  detail::power_by_squaring(
      *this, result, base, e, ws.max_degree + 1,
      [this, &M](PolyBlock* d, const PolyBlock* x, const PolyBlock* y) { poly_mulmod(d, x, y, M); });
}

}  // namespace kelbo

// Binary powering, written once for every engine: plain powers right to left,
// powers modulo f left to right over the reduced base. An engine gives the
// products, the copies and scratch blocks (scratch_block(d): a block of the
// arena with room for degree d) in its own representation.
#pragma once
#include <cstdint>

#include "kernels/arena.hpp"

namespace kelbo {

// result := base^e for deg(base) * e <= d_max (the engine's degree bound);
// result needs room for that degree and may be base.
template <class E>
void power_plain(E& eng, typename E::Block* result, const typename E::Block* base, uint32_t e, uint32_t d_max) {
  if (e == 0) {
    eng.poly_set_constant(result, 1);
    return;
  }
  ArenaMark mark(eng.ws.arena);
  auto* sq = eng.scratch_block(d_max);
  auto* acc = eng.scratch_block(d_max);
  eng.poly_copy(sq, base);
  eng.poly_trim(sq);
  if (e & 1) eng.poly_copy(acc, sq);
  else eng.poly_set_constant(acc, 1);
  // sq runs through base^(2^k); acc collects the set bits.
  for (uint32_t rest = e >> 1; rest != 0; rest >>= 1) {
    eng.poly_mul(sq, sq, sq);
    if (rest & 1) eng.poly_mul(acc, acc, sq);
  }
  eng.poly_copy(result, acc);
}

// result := base^e mod f, f = M.g of degree n >= 1, deg base <= n; result
// needs room for degree n and may be base.
template <class E, class Modulus>
void power_mod(E& eng, typename E::Block* result, const typename E::Block* base, uint32_t e, const Modulus& M) {
  const uint32_t n = M.g->deg;
  if (e == 0) {
    eng.poly_set_constant(result, 1);
    return;
  }
  ArenaMark mark(eng.ws.arena);
  auto* b = eng.scratch_block(n);
  auto* acc = eng.scratch_block(n);
  eng.poly_copy(b, base);
  eng.poly_trim(b);
  eng.poly_rem_pre(b, b, M);
  eng.poly_copy(acc, b);
  uint32_t top = 31;
  while (!(e >> top)) --top;
  for (uint32_t bit = top; bit-- > 0;) {
    eng.check_cancel();
    eng.poly_mulmod(acc, acc, acc, M);
    if ((e >> bit) & 1) eng.poly_mulmod(acc, acc, b, M);
  }
  eng.poly_copy(result, acc);
}

}  // namespace kelbo

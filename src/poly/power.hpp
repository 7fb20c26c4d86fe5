// Binary powering, plain and modulo a Modulus.
#pragma once
#include "poly/divide.hpp"
#include "poly/engine.hpp"

namespace kelbo {

// Right to left over the exponent's bits: power_square runs through base^(2^k),
// power_result collects the set bits; every product goes to product_scratch.
template <class Mul>
void Engine<Mul>::poly_pow(PolyBlock* result, const PolyBlock* base, uint32_t e) {
  if (e == 0) {
    poly_set_constant(result, 1);
    return;
  }
  PolyBlock* sq = ws.power_square;
  PolyBlock* acc = ws.power_result;
  PolyBlock* prod = ws.product_scratch;
  poly_copy(sq, base);
  if (e & 1) poly_copy(acc, base);
  else poly_set_constant(acc, 1);
  for (uint32_t rest = e >> 1; rest != 0; rest >>= 1) {
    poly_mul(prod, sq, sq);
    poly_copy(sq, prod);
    if (rest & 1) {
      poly_mul(prod, acc, sq);
      poly_copy(acc, prod);
    }
  }
  poly_copy(result, acc);
  poly_trim(result);
}

template <class Mul>
void Engine<Mul>::poly_powmod(PolyBlock* result, const PolyBlock* base, uint32_t e, const Modulus& M) {
  if (e == 0) {
    poly_set_constant(result, 1);
    return;
  }
  PolyBlock* sq = ws.power_square;
  PolyBlock* acc = ws.power_result;
  PolyBlock* prod = ws.product_scratch;
  poly_copy(sq, base);
  if (e & 1) poly_copy(acc, base);
  else poly_set_constant(acc, 1);
  for (uint32_t rest = e >> 1; rest != 0; rest >>= 1) {
    poly_mul(prod, sq, sq);
    poly_rem_pre(sq, prod, M);
    if (rest & 1) {
      poly_mul(prod, acc, sq);
      poly_rem_pre(acc, prod, M);
    }
  }
  poly_copy(result, acc);
  poly_trim(result);
}

}  // namespace kelbo

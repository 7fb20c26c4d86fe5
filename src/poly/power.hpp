// Binary powering, plain and modulo a Modulus.
#pragma once
#include "poly/divide.hpp"
#include "poly/engine.hpp"

namespace kelbo {

namespace detail {
// Right to left over the exponent's bits: power_square runs through base^(2^k),
// power_result collects the set bits; every product goes to product_scratch
// and from there through `settle` (a copy, or a reduction) into its place.
template <class Mul, class Settle>
void power_by_squaring(PolyBlock* result, const PolyBlock* base, uint32_t e, Settle settle) {
  auto& ws = Engine<Mul>::ws;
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
    Engine<Mul>::poly_mul(prod, sq, sq);
    settle(sq, prod);
    if (rest & 1) {
      Engine<Mul>::poly_mul(prod, acc, sq);
      settle(acc, prod);
    }
  }
  poly_copy(result, acc);
  poly_trim(result);
}
}  // namespace detail

template <class Mul>
void Engine<Mul>::poly_pow(PolyBlock* result, const PolyBlock* base, uint32_t e) {
  detail::power_by_squaring<Mul>(result, base, e, [](PolyBlock* dest, PolyBlock* prod) { poly_copy(dest, prod); });
}

template <class Mul>
void Engine<Mul>::poly_powmod(PolyBlock* result, const PolyBlock* base, uint32_t e, const Modulus& M) {
  detail::power_by_squaring<Mul>(result, base, e,
                                 [&M](PolyBlock* dest, PolyBlock* prod) { poly_rem_pre(dest, prod, M); });
}

}  // namespace kelbo

// The engine's life: its constants, the workspace set-up for a degree and the
// one sizing of the arena, to which every operation contributes its need. An
// engine instance's .cpp includes this and instantiates Engine<Mul>.
#pragma once
#include <algorithm>

#include "field/memory_limit.hpp"
#include "poly/compose.hpp"
#include "poly/divide.hpp"
#include "poly/engine.hpp"
#include "poly/frobenius.hpp"
#include "poly/gcd.hpp"
#include "poly/gcd_half.hpp"
#include "poly/mul.hpp"
#include "poly/power.hpp"

namespace kelbo {

namespace detail {
inline Polynomial constant_x() {
  Polynomial x = poly_new(1);
  x->deg = 1;
  x[1] = 1;
  return x;
}
inline Polynomial constant_one() {
  Polynomial one = poly_new(0);
  one[0] = 1;
  return one;
}
}  // namespace detail

template <class Mul>
Engine<Mul>::Engine() : zero(poly_new(0)), one(detail::constant_one()), x(detail::constant_x()) {}

template <class Mul>
Engine<Mul>::~Engine() {
  if (ws.ready) workspace_release();
  arena_free(ws.arena);
}

// Arena words of each operation on degree D, from its own takes and those of
// the operations it calls (products of operands of degree at most D,
// quotients of degree at most D, dividends of degree at most 2D).
template <class Mul>
uint64_t Engine<Mul>::arena_need(uint32_t D) {
  const uint64_t d = D;
  const uint64_t product = Mul::product_words(D);
  const uint64_t span1 = arena_words(d + 1), span2 = arena_words(2 * d + 1);
  const uint64_t block1 = arena_block_words(d + 1), block2 = arena_block_words(2 * d + 1);
  const uint64_t mul = span2 + product;                                   // aliased destination
  const uint64_t newton = 2 * span2 + product;                            // v^2 and v^2 r
  const uint64_t quotient = span1 + span2 + product;                      // reversed top, product with v
  const uint64_t rem = std::max(block1 + std::max(quotient, span2 + product),  // quotient, its product with g
                                Mul::rem_fast_words(D));
  const uint64_t mulmod = block2 + std::max(mul, rem);                    // the product, then its remainder
  const uint64_t build = span1 + newton;                                  // rev(g)
  const uint64_t div_exact = 2 * span1 + std::max(newton, quotient);      // rev(b), its inverse
  const uint64_t gcd = 2 * block1;                                        // the two remainders
  const uint64_t gcd_half = detail::gcd_half_words(d) + product;
  const uint64_t pow = 2 * block1 + mul;                                  // running square, result
  const uint64_t powmod = 2 * block1 + mulmod;  // also x^e: one block and mulmod
  const uint64_t m = ceil_sqrt(D);
  const uint64_t compose = comp_arena_words(d, m) + mulmod;
  return std::max({mul, quotient, rem, mulmod, build, div_exact, gcd, gcd_half, pow, powmod, compose});
}

// Words the stages hold outside the arena besides their polynomials: one
// Modulus of degree at most D (its divisor, inverse, table of powers or kept
// spectra) and at most two Frobenius tables at a time (the equal-degree
// trace builds the next power's table while it still holds the last one).
template <class Mul>
uint64_t stage_held_words(uint32_t D) {
  const uint64_t powers = uint64_t{rem_table_max_degree} * rem_table_max_degree;
  const uint64_t modulus = 2 * block_words(uint64_t{D} + 1) + powers + Mul::modulus_kept_words(D);
  return modulus + 2 * frobenius_table_words<Mul>(D);
}

template <class Mul>
uint64_t Engine<Mul>::factoring_bytes(const Field& F, uint32_t D) {
  return (arena_need(D) + Mul::table_words(F, D) + stage_words(D) + stage_held_words<Mul>(D)) * sizeof(uint32_t);
}

template <class Mul>
bool Engine<Mul>::workspace_init(const Field& F, uint32_t D, const Progress& sink) {
  if (ws.ready) workspace_release();
  field = F;
  if (!Mul::accepts(F, D)) return false;
  if (!memory_allows(D, factoring_bytes(F, D))) return false;
  arena_reserve(ws.arena, arena_need(D));
  Mul::tables_build(ws.tables, F, kernels, D, sink);
  ws.max_degree = D;
  ws.ready = true;
  return true;
}

template <class Mul>
void Engine<Mul>::workspace_release() {
  Mul::tables_free(ws.tables);
  ws.arena.top = 0;
  ws.max_degree = 0;
  ws.ready = false;
}

}  // namespace kelbo

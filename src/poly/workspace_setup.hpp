// Set-up and release of the workspace members that both engines share. Each
// engine's workspace_init brackets its own scratch between the two halves.
#pragma once
#include "poly/engine.hpp"

namespace kelbo {

namespace detail {
inline PolyBlock* make_block(uint64_t capacity) {
  return block_alloc(static_cast<std::size_t>(capacity));
}
inline void drop_block(PolyBlock*& b) {
  if (b && --b->refs == 0) block_free(b);
  b = nullptr;
}
}  // namespace detail

// The constants zero, one and x, then product_scratch.
template <class Mul>
void workspace_make_front(uint32_t D) {
  using E = Engine<Mul>;
  E::zero = poly_new(0);
  E::one = poly_new(0);
  E::one[0] = 1;
  E::x = poly_new(1);
  E::x->deg = 1;
  E::x[1] = 1;
  E::ws.max_degree = D;
  E::ws.product_scratch = detail::make_block(2 * uint64_t{D} + 1);
}

// The quotient, power and gcd blocks, the composition table, comp_work and
// comp_acc, in that order.
template <class Mul>
void workspace_make_rest(uint32_t D) {
  auto& ws = Engine<Mul>::ws;
  const uint64_t d = D;
  ws.quotient_reversed = detail::make_block(d + 1);
  ws.quotient_product = detail::make_block(3 * d + 1);
  ws.power_square = detail::make_block(2 * d + 1);
  ws.power_result = detail::make_block(2 * d + 1);
  ws.gcd_work_a = detail::make_block(d + 1);
  ws.gcd_work_b = detail::make_block(d + 1);
  const uint32_t m = ceil_sqrt(D);
  ws.comp_steps = m;
  ws.comp_table = new PolyBlock*[m + 1]();
  for (uint32_t i = 0; i <= m; ++i) ws.comp_table[i] = detail::make_block(d + 1);
  const uint64_t work = 2 * d > d + 2 * m ? 2 * d : d + 2 * m;
  ws.comp_work = detail::make_block(work + 1);
  ws.comp_acc = new uint32_t[m];
}

template <class Mul>
void workspace_drop_product() {
  detail::drop_block(Engine<Mul>::ws.product_scratch);
}

template <class Mul>
void workspace_drop_constants() {
  using E = Engine<Mul>;
  E::one.release();
  E::zero.release();
  E::x.release();
}

// Everything after the policy's scratch, then the constants one, zero and x.
template <class Mul>
void workspace_drop_rest() {
  using E = Engine<Mul>;
  auto& ws = E::ws;
  detail::drop_block(ws.quotient_reversed);
  detail::drop_block(ws.quotient_product);
  detail::drop_block(ws.power_square);
  detail::drop_block(ws.power_result);
  detail::drop_block(ws.gcd_work_a);
  detail::drop_block(ws.gcd_work_b);
  if (ws.comp_table) {
    for (uint32_t i = 0; i <= ws.comp_steps; ++i) detail::drop_block(ws.comp_table[i]);
    delete[] ws.comp_table;
    ws.comp_table = nullptr;
  }
  detail::drop_block(ws.comp_work);
  delete[] ws.comp_acc;
  ws.comp_acc = nullptr;
  ws.comp_steps = 0;
  workspace_drop_constants<Mul>();
}

}  // namespace kelbo

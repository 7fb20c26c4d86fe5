// The fully unrolled product kernel for small degrees, shared by both engines.
#pragma once
#include "field/poly_block.hpp"

namespace kelbo {

// True for the degree pairs the kernel takes: both at most 11, one at most 5.
inline bool poly_mul_small_fits(uint32_t da, uint32_t db) {
  return da <= 11 && db <= 11 && (da <= 5 || db <= 5);
}

// dest := a * b by one straight-line case per (smaller, larger) degree pair,
// chosen through a 72-entry table indexed by 12 s + l. a and b trimmed and
// nonzero, poly_mul_small_fits(deg a, deg b); dest differs from both and needs
// deg a + deg b + 1 slots.
void poly_mul_small(PolyBlock* dest, const PolyBlock* a, const PolyBlock* b);

// The start that both engines' products share: trims a and b in place, answers
// a zero operand, and forms kernel-sized products. A kernel product whose dest
// is an operand is built in `aside` and copied over (aside may be null where
// dest never aliases). True when the product is done.
bool poly_mul_small_cases(PolyBlock* dest, PolyBlock* a, PolyBlock* b, PolyBlock* aside);

}  // namespace kelbo

// The schoolbook product with one reduction per coefficient, for operands
// where splitting does not pay. Raw products are summed without reduction and
// the sum is reduced once, which gives the same residues as reducing every
// product on its own.
#pragma once
#include "field/poly_block.hpp"

namespace kelbo {

// Below this smaller degree a product is formed by the schoolbook method.
inline constexpr uint32_t schoolbook_cutoff = 64;

// dest := a * b. a and b trimmed and nonzero; dest differs from both and needs
// deg a + deg b + 1 slots.
void poly_mul_schoolbook(PolyBlock* dest, const PolyBlock* a, const PolyBlock* b);

}  // namespace kelbo

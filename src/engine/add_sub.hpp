// Sums, differences, the derivative and the trimming rule that every
// arithmetic result obeys. These touch no workspace.
#pragma once
#include "kernels/field.hpp"
#include "engine/poly_block.hpp"

namespace kelbo {

// Lowers a's degree past leading zero coefficients (not below 0).
void poly_trim(PolyBlock* a);

// dest := a + b, trimmed. dest needs max(deg a, deg b) + 1 slots and may be
// a, b or both: slot j of the result depends on slot j of the operands only.
void poly_add(const Field& F, PolyBlock* dest, const PolyBlock* a, const PolyBlock* b);

// dest := a - b, trimmed. Room and aliasing as for poly_add.
void poly_sub(const Field& F, PolyBlock* dest, const PolyBlock* a, const PolyBlock* b);

// dest := the formal derivative of g, trimmed. dest needs max(deg g, 1) slots
// and may be g.
void poly_derivative(const Field& F, PolyBlock* dest, const PolyBlock* g);

}  // namespace kelbo

// The fully unrolled product kernel for small degrees.
#pragma once
#include <cstdint>

#include "kernels/field.hpp"

namespace kelbo {

// True for the degree pairs the kernel takes: both at most 11, one at most 5.
inline bool poly_mul_small_fits(uint32_t da, uint32_t db) {
  return da <= 11 && db <= 11 && (da <= 5 || db <= 5);
}

// z := a * b for operands of la and lb coefficients (la, lb >= 1) whose
// degrees la - 1, lb - 1 the kernel fits, by one straight-line case per
// (smaller, larger) degree pair, chosen through a 72-entry table indexed by
// 12 s + l. z gets la + lb - 1 coefficients and overlaps neither operand.
void poly_mul_small(const Field& F, uint32_t* z, const uint32_t* a, uint32_t la, const uint32_t* b, uint32_t lb);

}  // namespace kelbo

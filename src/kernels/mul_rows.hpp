// Short products and squares on AVX2 lanes (mul_rows_avx2.cpp), for operands
// up to rows_kernel_max coefficients, where the schoolbook product's blocks
// of sixteen sums spend most of their products on zeros.
#pragma once
#include <cstdint>

#include "kernels/field.hpp"

namespace kelbo {

inline constexpr uint32_t rows_kernel_max = 64;

// z := S * L for degrees s <= l < rows_kernel_max; wide when a coefficient's
// sum of s + 1 products can pass 64 bits. z overlaps neither operand.
void mul_rows_avx2(const Field& F, uint32_t* z, const uint32_t* S, uint32_t s, const uint32_t* L, uint32_t l,
                   bool wide);

// z := a^2 for a of degree d < rows_kernel_max, each cross product formed
// once; wide as for mul_rows_avx2 with s = d. z does not overlap a.
void sqr_rows_avx2(const Field& F, uint32_t* z, const uint32_t* a, uint32_t d, bool wide);

}  // namespace kelbo

// The schoolbook product with one reduction per coefficient, for operands
// where splitting does not pay. Raw products are summed without reduction and
// the sum is reduced once, which gives the same residues as reducing every
// product on its own.
#pragma once
#include <cstdint>

#include "kernels/field.hpp"
#include "kernels/gfp_kernels.hpp"

namespace kelbo {

// Below this smaller length a product is formed by the schoolbook method.
inline constexpr uint32_t schoolbook_cutoff = 97;

// On AVX2, products whose longer operand has a degree below rows_kernel_max
// go row by row (mul_rows.hpp), squares forming each cross product once, and
// the others by blocks of sums. kelbo_bench_arith, BM_ShortProduct: the rows
// form, its sums held in registers, is level with the blocks at degree 6 and
// ahead from 12 (by 1.4 to 1.6 times at 12 to 63, GF(3), GF(65521),
// GF(2^31 - 1)); the squares' form is level with it at 6 and ahead from 8 (by
// 1.1 at 10 to 2.4 at 63).

// z := a * b for la, lb >= 1 coefficients; z gets la + lb - 1 coefficients
// and overlaps neither operand. By K's row and schoolbook kernels where it
// has them and the smaller operand is below the cutoff.
void poly_mul_schoolbook(const Field& F, const GfpKernels& K, uint32_t* z, const uint32_t* a, uint32_t la,
                         const uint32_t* b, uint32_t lb);

// The AVX2 form: z := S * L for a smaller degree s below the cutoff; wide when
// a coefficient's sum can pass 64 bits (a kernel of the GfpKernels lines).
void schoolbook_avx2(const Field& F, uint32_t* z, const uint32_t* S, uint32_t s, const uint32_t* L, uint32_t l,
                     bool wide);

}  // namespace kelbo

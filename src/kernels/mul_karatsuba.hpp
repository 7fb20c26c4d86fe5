// Karatsuba's product on coefficient spans, with its temporaries on the
// scratch arena; below the schoolbook cutoff it hands over to the schoolbook
// product and the small-degree kernel.
#pragma once
#include <cstdint>

#include "kernels/arena.hpp"
#include "kernels/field.hpp"
#include "kernels/gfp_kernels.hpp"

namespace kelbo {

// Arena words the product takes for operands of at most n coefficients.
uint64_t karatsuba_scratch_words(uint64_t n);

// z := a * b for la, lb >= 1 coefficients; z gets la + lb - 1 coefficients
// and overlaps neither operand. Splits the longer operand in halves of
// ceil(la / 2); a shorter operand that has no high half costs two half
// products, not three.
void poly_mul_karatsuba(const Field& F, const GfpKernels& K, ScratchArena& arena, uint32_t* z, const uint32_t* a,
                        uint32_t la, const uint32_t* b, uint32_t lb);

}  // namespace kelbo

// Power-series division by the plain recurrence, coefficient by coefficient:
// out = num / r mod x^count costs about count * min(count, deg r) products,
// with each coefficient's sum kept in 64 bits and reduced once. For short
// quotients and short divisors this beats Newton's iteration, whose doubling
// rounds each cost two products.
#pragma once
#include <cstdint>

#include "kernels/field.hpp"

namespace kelbo {

// The recurrence's work for `count` coefficients by a divisor of lr: the
// products it sums.
inline uint64_t series_divide_work(uint64_t count, uint64_t lr) { return count * (count < lr ? count : lr); }

// Reversed inverses of a Modulus up to this much work take the recurrence
// (kelbo_bench_arith, BM_ModulusBuild, sets it: GF(3) is the field where
// Newton's iteration catches up first).
inline constexpr uint64_t series_inverse_max_work = 12000;

// Exact quotients up to this much work take the recurrence (BM_DivExact; the
// Newton form also pays for the product by the inverse).
inline constexpr uint64_t series_divide_max_work = 50000;

// out[0 .. count) := (num / r) mod x^count for r[0] != 0; num has lnum
// coefficients (zeros above), r has lr >= 1. out overlaps neither.
void series_divide(const Field& F, uint32_t* out, const uint32_t* num, uint32_t lnum, const uint32_t* r, uint32_t lr,
                   uint32_t count);

}  // namespace kelbo

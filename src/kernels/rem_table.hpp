// Remainders modulo a short divisor by its table of powers: for g of degree m
// and a of degree up to 2m - 2, a mod g = a_low + sum_i a_(m+i) (x^(m+i) mod g),
// one matrix-vector product with the sums kept in 64 bits (their low and high
// halves apart where they could pass 64 bits) and reduced once per
// coefficient. Below the measured length this beats the two products of a
// reduction through the inverse.
#pragma once
#include <cstdint>
#include <vector>

#include "kernels/field.hpp"
#include "kernels/gfp_kernels.hpp"

namespace kelbo {

// Divisors of degree 2 up to this keep the table (kelbo_bench_arith sets it).
inline constexpr uint32_t rem_table_max_degree = 64;

// rows := x^(m+i) mod g for i = 0 .. m - 2, m coefficients each, and eight
// zero words after the last, which vector kernels may read; g has degree m
// (coefficients g[0 .. m], the leading one need not be 1).
void rem_table_build(const Field& F, std::vector<uint32_t>& rows, const uint32_t* g, uint32_t m);

// d[0 .. m) := the coefficients of a mod g for a of degree n (coefficients
// a[0 .. n]), m <= n <= 2m - 2, from the rows of g (untrimmed); d may be a.
// By K's kernel where it has one.
void rem_by_table(const Field& F, const GfpKernels& K, uint32_t* d, const uint32_t* a, uint32_t n,
                  const std::vector<uint32_t>& rows, uint32_t m);

// The AVX2 form (a kernel of the GfpKernels lines); wide when a coefficient's
// sum can pass 64 bits.
void rem_by_table_avx2(const Field& F, uint32_t* d, const uint32_t* a, uint32_t n, const uint32_t* rows, uint32_t m,
                       bool wide);

}  // namespace kelbo

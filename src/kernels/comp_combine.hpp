// The baby-step combinations of a modular composition as one matrix product:
// row r of the result is sum_j A[r][j] * B[j], the linear combination of the
// table rows B[j] (the powers of the inner polynomial) with the coefficients
// of one group of the outer polynomial. Products are summed in 64 bits and
// reduced once per entry.
#pragma once
#include <cstdint>

#include "kernels/field.hpp"
#include "kernels/cpu.hpp"

namespace kelbo {

// Rows of A the kernel combines at a time (it loads each B entry once for all).
inline constexpr uint32_t comp_combine_rows = 4;

// C[r * n + c] := sum_j A[r * m + j] * B[j * n + c] mod p for r < rows, c < n,
// rows <= comp_combine_rows, 1 <= m. C overlaps neither A nor B.
void comp_combine(const Field& F, const CpuFeatures& K, uint32_t* C, const uint32_t* A, uint32_t rows, uint32_t m,
                  const uint32_t* B, uint32_t n);

// The AVX2 form, only where the CPU probe reports avx2; wide when a sum of m products can
// pass 64 bits.
void comp_combine_avx2(const Field& F, uint32_t* C, const uint32_t* A, uint32_t rows, uint32_t m,
                       const uint32_t* B, uint32_t n, bool wide);

// True when a sum of m products of residues can pass 64 bits.
inline bool comp_combine_wide(const Field& F, uint32_t m) {
  const uint64_t top = static_cast<uint64_t>(F.p - 1) * (F.p - 1);
  return top != 0 && m > ~uint64_t{0} / top;
}

}  // namespace kelbo

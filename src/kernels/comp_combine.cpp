#include "kernels/comp_combine.hpp"

namespace kelbo {
namespace {

constexpr uint32_t columns = 64;  // entries of a row accumulated at a time

// The portable form: a strip of 64 columns of every row, each B entry loaded
// once for all rows; a wide sum keeps the high halves of the products apart.
template <bool wide>
void combine(const Field& F, uint32_t* C, const uint32_t* A, uint32_t rows, uint32_t m, const uint32_t* B,
             uint32_t n) {
  uint64_t lo[comp_combine_rows][columns];
  uint64_t hi[comp_combine_rows][columns];
  if (rows > comp_combine_rows) rows = comp_combine_rows;  // never more by contract
  for (uint32_t c0 = 0; c0 < n; c0 += columns) {
    const uint32_t w = n - c0 < columns ? n - c0 : columns;
    for (uint32_t r = 0; r < rows; ++r) {
      for (uint32_t c = 0; c < w; ++c) lo[r][c] = 0;
      if constexpr (wide) {
        for (uint32_t c = 0; c < w; ++c) hi[r][c] = 0;
      }
    }
    for (uint32_t j = 0; j < m; ++j) {
      const uint32_t* b = B + static_cast<uint64_t>(j) * n + c0;
      for (uint32_t r = 0; r < rows; ++r) {
        const uint64_t a = A[static_cast<uint64_t>(r) * m + j];
        if (a == 0) continue;
        if constexpr (wide) {
          for (uint32_t c = 0; c < w; ++c) {
            const uint64_t t = a * b[c];
            lo[r][c] += static_cast<uint32_t>(t);
            hi[r][c] += t >> 32;
          }
        } else {
          for (uint32_t c = 0; c < w; ++c) lo[r][c] += a * b[c];
        }
      }
    }
    for (uint32_t r = 0; r < rows; ++r) {
      uint32_t* out = C + static_cast<uint64_t>(r) * n + c0;
      for (uint32_t c = 0; c < w; ++c) {
        if constexpr (wide) {
          out[c] = field_reduce(F, field_reduce(F, hi[r][c]) * F.two32 + field_reduce(F, lo[r][c]));
        } else {
          out[c] = field_reduce(F, lo[r][c]);
        }
      }
    }
  }
}

}  // namespace

void comp_combine(const Field& F, const CpuFeatures& K, uint32_t* C, const uint32_t* A, uint32_t rows, uint32_t m,
                  const uint32_t* B, uint32_t n) {
  const bool wide = comp_combine_wide(F, m);
  if (K.avx2) {
    comp_combine_avx2(F, C, A, rows, m, B, n, wide);
  } else if (wide) {
    combine<true>(F, C, A, rows, m, B, n);
  } else {
    combine<false>(F, C, A, rows, m, B, n);
  }
}

}  // namespace kelbo

#include "kernels/comp_combine.hpp"

namespace kelbo {
namespace {

constexpr uint32_t block_rows = 4;  // rows of A summed at a time over a strip

// The portable form: for each strip, blocks of rows summed over its k rows
// while the strip stays in cache; a wide sum keeps the high halves of the
// products apart. Sums are kept in the strip's word order. Word is the
// table's (uint32_t, or uint16_t for comp_rows16).
template <bool wide, class Word>
void combine(const Field& F, uint32_t* C, const uint32_t* A, uint32_t rows, uint32_t k, const Word* B,
             uint32_t m, uint32_t n) {
  const uint64_t padded = comp_padded(n);
  uint64_t lo[block_rows][comp_strip];
  uint64_t hi[block_rows][comp_strip];
  for (uint64_t c0 = 0; c0 < padded; c0 += comp_strip) {
    const Word* S = B + c0 * m;
    for (uint32_t r0 = 0; r0 < rows; r0 += block_rows) {
      const uint32_t R = rows - r0 < block_rows ? rows - r0 : block_rows;
      for (uint32_t r = 0; r < R; ++r)
        for (uint32_t i = 0; i < comp_strip; ++i) lo[r][i] = hi[r][i] = 0;
      for (uint32_t j = 0; j < k; ++j) {
        const Word* b = S + static_cast<uint64_t>(j) * comp_strip;
        for (uint32_t r = 0; r < R; ++r) {
          const uint64_t a = A[static_cast<uint64_t>(r0 + r) * k + j];
          if constexpr (wide) {
            for (uint32_t i = 0; i < comp_strip; ++i) {
              const uint64_t t = a * uint64_t{b[i]};
              lo[r][i] += static_cast<uint32_t>(t);
              hi[r][i] += t >> 32;
            }
          } else {
            for (uint32_t i = 0; i < comp_strip; ++i) lo[r][i] += a * uint64_t{b[i]};
          }
        }
      }
      for (uint32_t r = 0; r < R; ++r) {
        uint32_t* out = C + static_cast<uint64_t>(r0 + r) * padded + c0;
        for (uint32_t i = 0; i < comp_strip; ++i) {
          const uint32_t c = i % 2 ? 8 + i / 2 : i / 2;
          if constexpr (wide) {
            out[c] = field_reduce(F, field_reduce(F, hi[r][i]) * F.two32 + field_reduce(F, lo[r][i]));
          } else {
            out[c] = field_reduce(F, lo[r][i]);
          }
        }
      }
    }
  }
}

template <class Word>
void combine_portable(const Field& F, uint32_t* C, const uint32_t* A, uint32_t rows, uint32_t k, const Word* B,
                      uint32_t m, uint32_t n) {
  if (comp_combine_wide(F, k)) {
    combine<true>(F, C, A, rows, k, B, m, n);
  } else {
    combine<false>(F, C, A, rows, k, B, m, n);
  }
}

// The context's kernel for the table's words where it has one, the portable
// one otherwise.
template <class Word, class Kernel>
void combine_by(Kernel kernel, const Field& F, uint32_t* C, const uint32_t* A, uint32_t rows, uint32_t k,
                const Word* B, uint32_t m, uint32_t n) {
  if (kernel) {
    kernel(F, C, A, rows, k, B, m, n);
    return;
  }
  combine_portable(F, C, A, rows, k, B, m, n);
}

}  // namespace

void comp_combine(const Field& F, const GfpKernels& K, uint32_t* C, const uint32_t* A, uint32_t rows, uint32_t k,
                  const uint32_t* B, uint32_t m, uint32_t n) {
  combine_by(K.combine, F, C, A, rows, k, B, m, n);
}

void comp_combine(const Field& F, const GfpKernels& K, uint32_t* C, const uint32_t* A, uint32_t rows, uint32_t k,
                  const uint16_t* B, uint32_t m, uint32_t n) {
  combine_by(K.combine16, F, C, A, rows, k, B, m, n);
}

}  // namespace kelbo

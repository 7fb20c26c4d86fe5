#include "kernels/mul_schoolbook.hpp"

#include <utility>

#include "kernels/mul_rows.hpp"



namespace kelbo {
namespace {

constexpr uint32_t chunk = 64;  // result coefficients accumulated at a time

// Adds the products S_i * L_j with i + j in [k0, k1) into acc (and, when the
// sums could pass 64 bits, their high halves into high). Rows of S run over
// contiguous stretches of L, which the compiler vectorises.
template <bool wide>
void accumulate_chunk(uint64_t* acc, uint64_t* high, const uint32_t* S, uint32_t s, const uint32_t* L,
                      uint32_t l, uint32_t k0, uint32_t k1) {
  for (uint32_t i = 0; i <= s && i < k1; ++i) {
    const uint32_t j0 = k0 > i ? k0 - i : 0;
    const uint32_t j1 = k1 - 1 - i < l ? k1 - 1 - i : l;
    if (j0 > j1) continue;
    const uint64_t si = S[i];
    uint64_t* lo = acc + (i + j0 - k0);
    uint64_t* hi = high + (i + j0 - k0);
    const uint32_t* y = L + j0;
    const uint32_t n = j1 - j0 + 1;
    if constexpr (wide) {
      for (uint32_t j = 0; j < n; ++j) {
        const uint64_t pr = si * y[j];
        lo[j] += static_cast<uint32_t>(pr);
        hi[j] += pr >> 32;
      }
    } else {
      for (uint32_t j = 0; j < n; ++j) lo[j] += si * y[j];
    }
  }
}

template <bool wide>
void schoolbook(const Field& F, uint32_t* z, const uint32_t* S, uint32_t s, const uint32_t* L, uint32_t l) {
  const uint32_t n = s + l + 1;
  for (uint32_t k0 = 0; k0 < n; k0 += chunk) {
    const uint32_t k1 = n - k0 < chunk ? n : k0 + chunk;
    uint64_t acc[chunk];
    uint64_t high[chunk];
    for (uint32_t k = 0; k < k1 - k0; ++k) acc[k] = 0;
    if constexpr (wide) {
      for (uint32_t k = 0; k < k1 - k0; ++k) high[k] = 0;
    }
    accumulate_chunk<wide>(acc, high, S, s, L, l, k0, k1);
    for (uint32_t k = k0; k < k1; ++k) {
      if constexpr (wide) {
        z[k] = field_reduce(F, field_reduce(F, high[k - k0]) * F.two32 + field_reduce(F, acc[k - k0]));
      } else {
        z[k] = field_reduce(F, acc[k - k0]);
      }
    }
  }
}

}  // namespace

void poly_mul_schoolbook(const Field& F, const GfpKernels& K, uint32_t* z, const uint32_t* a, uint32_t la,
                         const uint32_t* b, uint32_t lb) {
  const uint32_t* S = a;
  const uint32_t* L = b;
  uint32_t s = la - 1, l = lb - 1;
  if (l < s) {
    std::swap(S, L);
    std::swap(s, l);
  }
  // A coefficient sums at most s + 1 products below (p - 1)^2: one 64-bit
  // word holds them unless p is close to 2^31.
  const uint64_t top = static_cast<uint64_t>(F.p - 1) * (F.p - 1);
  const bool wide = top != 0 && (s + 1) > ~uint64_t{0} / top;
  if (K.mul_rows && l < rows_kernel_max) {
    if (S == L && s == l) {
      K.sqr_rows(F, z, S, s, wide);
    } else {
      K.mul_rows(F, z, S, s, L, l, wide);
    }
  } else if (s + 1 < schoolbook_cutoff && K.schoolbook) {
    K.schoolbook(F, z, S, s, L, l, wide);
  } else if (wide) {
    schoolbook<true>(F, z, S, s, L, l);
  } else {
    schoolbook<false>(F, z, S, s, L, l);
  }
}

}  // namespace kelbo

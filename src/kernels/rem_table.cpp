#include "kernels/rem_table.hpp"

namespace kelbo {

void rem_table_build(const Field& F, std::vector<uint32_t>& rows, const uint32_t* g, uint32_t m) {
  rows.assign(static_cast<std::size_t>(m - 1) * m + 8, 0);
  // x^m mod g = -(g_0 .. g_(m-1)) / lc g; each next row is the previous one
  // times x, reduced by its top coefficient.
  const uint32_t inv_lead = field_inv(F, g[m]);
  uint32_t* row = rows.data();
  for (uint32_t j = 0; j < m; ++j) row[j] = field_sub(F, 0, field_mul(F, g[j], inv_lead));
  for (uint32_t i = 1; i + 1 < m; ++i) {
    const uint32_t* prev = row;
    row += m;
    const uint64_t top = prev[m - 1];
    row[0] = field_reduce(F, top * rows[0]);
    // prev[j - 1] + top rows[j] is below p + p^2 < 2^63: one reduction.
    for (uint32_t j = 1; j < m; ++j) row[j] = field_reduce(F, prev[j - 1] + top * rows[j]);
  }
}

void rem_by_table(const Field& F, const GfpKernels& K, uint32_t* d, const uint32_t* a, uint32_t n,
                  const std::vector<uint32_t>& rows, uint32_t m) {
  constexpr uint32_t strip = 64;  // columns summed at a time, in registers and L1
  uint64_t lo[strip], hi[strip];
  const uint32_t terms = n - m + 1;
  const uint64_t top = static_cast<uint64_t>(F.p - 1) * (F.p - 1);
  const bool wide = top != 0 && terms + 1 > ~uint64_t{0} / top;
  if (K.rem_by_table && m <= rem_table_max_degree) {
    K.rem_by_table(F, d, a, n, rows.data(), m, wide);
    return;
  }
  for (uint32_t j0 = 0; j0 < m; j0 += strip) {
    const uint32_t w = m - j0 < strip ? m - j0 : strip;
    for (uint32_t j = 0; j < w; ++j) {
      lo[j] = a[j0 + j];
      hi[j] = 0;
    }
    const uint32_t* row = rows.data() + j0;
    for (uint32_t i = 0; i < terms; ++i, row += m) {
      const uint64_t c = a[m + i];
      if (c == 0) continue;
      if (wide) {
        for (uint32_t j = 0; j < w; ++j) {
          const uint64_t t = c * row[j];
          lo[j] += static_cast<uint32_t>(t);
          hi[j] += t >> 32;
        }
      } else {
        for (uint32_t j = 0; j < w; ++j) lo[j] += c * row[j];
      }
    }
    for (uint32_t j = 0; j < w; ++j)
      d[j0 + j] =
          wide ? field_reduce(F, field_reduce(F, hi[j]) * F.two32 + field_reduce(F, lo[j])) : field_reduce(F, lo[j]);
  }
}

}  // namespace kelbo

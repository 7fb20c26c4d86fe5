// Products modulo a short divisor in one pass on AVX2 lanes: the product's
// 64-bit sums are formed row by row, only its top coefficients are reduced,
// and the rows of the divisor's table of powers (rem_table.hpp) are added
// into its low sums, which are reduced once. Neither the product's low half
// nor its reduced form goes through memory.
#pragma once
#include <cstdint>

#include "kernels/field.hpp"
#include "kernels/mul_rows.hpp"

namespace kelbo {

// Whether the fused form takes operands of degrees da, db modulo a divisor of
// degree m with a table: both operands reduced, the divisor within the
// table's and the row kernels' reach.
inline bool mulmod_rows_fits(uint32_t da, uint32_t db, uint32_t m) {
  return m >= 2 && m <= rows_kernel_max && da < m && db < m;
}

// Whether a coefficient's sum in the fused form can pass 64 bits: at most
// min(da, db) + 1 products of the product and da + db - m + 1 rows of the
// table, each below p^2.
inline bool mulmod_rows_wide(const Field& F, uint32_t da, uint32_t db, uint32_t m) {
  const uint64_t top = static_cast<uint64_t>(F.p - 1) * (F.p - 1);
  const uint64_t terms = uint64_t{da < db ? da : db} + 1 + (da + db + 1 > m ? da + db + 1 - m : 0);
  return top != 0 && terms > ~uint64_t{0} / top;
}

// d[0 .. m) := a * b mod g for a of degree da and b of degree db (fitting
// mulmod_rows_fits), from the m - 1 rows of g's table (with its padding); a
// and b may be the same. d may be a or b. Only where the CPU probe reports
// avx2.
void mulmod_rows_avx2(const Field& F, uint32_t* d, const uint32_t* a, uint32_t da, const uint32_t* b, uint32_t db,
                      const uint32_t* rows, uint32_t m, bool wide);

}  // namespace kelbo

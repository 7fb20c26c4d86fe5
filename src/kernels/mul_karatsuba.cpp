#include "kernels/mul_karatsuba.hpp"

#include <utility>

#include "kernels/mul_schoolbook.hpp"
#include "kernels/mul_small.hpp"

namespace kelbo {
namespace {

void add_into(const Field& F, uint32_t* z, const uint32_t* x, uint32_t n) {
  for (uint32_t i = 0; i < n; ++i) z[i] = field_add(F, z[i], x[i]);
}

void sub_from(const Field& F, uint32_t* z, const uint32_t* x, uint32_t n) {
  for (uint32_t i = 0; i < n; ++i) z[i] = field_sub(F, z[i], x[i]);
}

// x_lo + x_hi into s (k coefficients), x_hi being the hi coefficients above k.
void half_sum(const Field& F, uint32_t* s, const uint32_t* x, uint32_t k, uint32_t hi) {
  for (uint32_t i = 0; i < hi; ++i) s[i] = field_add(F, x[i], x[k + i]);
  for (uint32_t i = hi; i < k; ++i) s[i] = x[i];
}

}  // namespace

uint64_t karatsuba_scratch_words(uint64_t n) {
  if (n < schoolbook_cutoff) return 0;
  const uint64_t k = (n + 1) / 2;
  return 2 * arena_words(k) + arena_words(2 * k - 1) + karatsuba_scratch_words(k);
}

void poly_mul_karatsuba(const Field& F, const GfpKernels& K, ScratchArena& arena, uint32_t* z, const uint32_t* a,
                        uint32_t la, const uint32_t* b, uint32_t lb) {
  if (la < lb) {
    std::swap(a, b);
    std::swap(la, lb);
  }
  if (poly_mul_small_fits(la - 1, lb - 1)) {
    poly_mul_small(F, z, a, la, b, lb);
    return;
  }
  if (lb < schoolbook_cutoff) {
    poly_mul_schoolbook(F, K, z, a, la, b, lb);
    return;
  }
  const uint32_t k = (la + 1) / 2;
  ArenaMark mark(arena);
  if (lb <= k) {
    // b has no high half: z = a_lo b + x^k a_hi b.
    const uint32_t lt = la - k + lb - 1;
    uint32_t* t = arena_take(arena, lt);
    poly_mul_karatsuba(F, K, arena, z, a, k, b, lb);
    poly_mul_karatsuba(F, K, arena, t, a + k, la - k, b, lb);
    for (uint32_t i = k + lb - 1; i < la + lb - 1; ++i) z[i] = 0;
    add_into(F, z + k, t, lt);
    return;
  }
  // z = P0 + x^k M + x^(2k) P2 with P0 = a_lo b_lo, P2 = a_hi b_hi and
  // M = (a_lo + a_hi)(b_lo + b_hi) - P0 - P2; P0 and P2 go straight into z.
  const uint32_t ha = la - k, hb = lb - k;
  uint32_t* sa = arena_take(arena, k);
  uint32_t* sb = arena_take(arena, k);
  uint32_t* m = arena_take(arena, 2 * k - 1);
  half_sum(F, sa, a, k, ha);
  half_sum(F, sb, b, k, hb);
  poly_mul_karatsuba(F, K, arena, z, a, k, b, k);
  z[2 * k - 1] = 0;
  poly_mul_karatsuba(F, K, arena, z + 2 * k, a + k, ha, b + k, hb);
  poly_mul_karatsuba(F, K, arena, m, sa, k, sb, k);
  sub_from(F, m, z, 2 * k - 1);
  sub_from(F, m, z + 2 * k, ha + hb - 1);
  add_into(F, z + k, m, 2 * k - 1);
}

}  // namespace kelbo

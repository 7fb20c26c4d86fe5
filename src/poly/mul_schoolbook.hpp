// The schoolbook product with one reduction per coefficient, for operands
// where splitting does not pay. Raw products are summed without reduction and
// the sum is reduced once, which gives the same residues as reducing every
// product on its own.
#pragma once
#include "field/poly_block.hpp"

namespace kelbo {

// Below this smaller degree a product is formed by the schoolbook method.
inline constexpr uint32_t schoolbook_cutoff = 96;

// dest := a * b. a and b trimmed and nonzero; dest differs from both and needs
// deg a + deg b + 1 slots.
void poly_mul_schoolbook(PolyBlock* dest, const PolyBlock* a, const PolyBlock* b);

#if defined(__x86_64__)
// The same sums on AVX2 lanes, where the processor has them: z := S * L for a
// smaller degree s below schoolbook_cutoff; wide when a coefficient's sum can
// pass 64 bits.
bool schoolbook_avx2_available();
// Turns the AVX2 form off (or back on where available), so that both forms
// can be checked on one machine.
void schoolbook_use_avx2(bool on);
void schoolbook_avx2(uint32_t* z, const uint32_t* S, uint32_t s, const uint32_t* L, uint32_t l, bool wide);
#else
// No AVX2 on this target: the portable form is the only one.
inline bool schoolbook_avx2_available() { return false; }
inline void schoolbook_use_avx2(bool) {}
#endif

}  // namespace kelbo

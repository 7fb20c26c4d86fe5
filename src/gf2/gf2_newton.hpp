// The truncated quotient floor(x^(n+k-1) / f) of a packed GF(2) polynomial f
// of degree n, by Newton iteration on the reversed inverse. It turns a
// quotient of at most k bits into one product.
#pragma once
#include <cstddef>
#include <cstdint>

#include "gf2/gf2_kernel.hpp"

namespace kelbo {

// Scratch words gf2_floor_inverse needs for k quotient bits.
std::size_t gf2_floor_inverse_scratch_words(std::size_t k);

// For n = deg f >= 0 and k >= 1:
// v := floor(x^(n+k-1) / f); v gets ceil(k / 64) words, disjoint from f and scratch.
void gf2_floor_inverse(uint64_t* v, const uint64_t* f, std::size_t nf, std::size_t k, uint64_t* scratch,
                       const Gf2Kernel& kernel);

}  // namespace kelbo

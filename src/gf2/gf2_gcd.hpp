// The gcd of packed GF(2) polynomials: half-gcd steps while the operands are
// longer than the kernel's half-gcd crossover, then Euclid by word-level rounds
// (Euclid on the top 128 bits, the resulting 2x2 matrix of words applied to
// the whole operands at once) and single shifted adds for short divisors.
#pragma once
#include <cstddef>
#include <cstdint>

#include "gf2/gf2_kernel.hpp"

namespace kelbo {

// Scratch words gf2_gcd needs for na- and nb-word operands.
std::size_t gf2_gcd_scratch_words(std::size_t na, std::size_t nb);

// gcd(a, 0) = a, gcd(0, 0) = 0; returns the gcd's words (0 for zero).
// z := gcd(a, b); z gets max(na, nb) words, zero-padded, and may equal a or b.
std::size_t gf2_gcd(uint64_t* z, const uint64_t* a, std::size_t na, const uint64_t* b, std::size_t nb,
                    uint64_t* scratch, const Gf2Kernel& k);

}  // namespace kelbo

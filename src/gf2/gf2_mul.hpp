// Products and squares of packed GF(2) polynomials: schoolbook on words below
// the kernel's Karatsuba crossover, Karatsuba above it (unbalanced operands cut
// into pieces of the shorter one's length).
#pragma once
#include <cstddef>
#include <cstdint>

#include "gf2/gf2_kernel.hpp"

namespace kelbo {

// Scratch words gf2_mul needs for na- and nb-word operands (any kernel).
std::size_t gf2_mul_scratch_words(std::size_t na, std::size_t nb);

// z := a * b; z gets na + nb words, disjoint from a, b and scratch.
void gf2_mul(uint64_t* z, const uint64_t* a, std::size_t na, const uint64_t* b, std::size_t nb, uint64_t* scratch,
             const Gf2Kernel& k);

// z := a^2; z gets 2 na words and may equal a.
void gf2_sqr(uint64_t* z, const uint64_t* a, std::size_t na, const Gf2Kernel& k);

// z := a * b by the schoolbook kernel alone; z gets na + nb words, disjoint from a and b.
void gf2_mul_basecase(uint64_t* z, const uint64_t* a, std::size_t na, const uint64_t* b, std::size_t nb,
                      const Gf2Kernel& k);

}  // namespace kelbo

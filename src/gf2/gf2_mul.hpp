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

// The parts of a Toom-3 product (gf2_mul's, and the threads' split of one):
// pieces of m = gf2_toom3_piece_words(na) words; the values of an operand at
// x, x + 1 (m + 1 words each) and 1 (m words); and the product from the
// values' products: z (na + nb words) holding a0 b0, the product at 1 and a2
// b2 at words 0, 2m and 4m, ux and sx the products at x and x + 1 (2m + 2
// words each, overwritten), t 2m words of scratch.
inline std::size_t gf2_toom3_piece_words(std::size_t na) { return (na + 2) / 3; }
// True where operands of na and nb words take Toom-3 (given the crossover).
bool gf2_toom3_fits(std::size_t na, std::size_t nb);
// e := the values of a (na words, 2m < na <= 3m, m the pieces of the longer
// operand): 3m + 2 words.
void gf2_toom3_values(uint64_t* e, const uint64_t* a, std::size_t na, std::size_t m);
void gf2_toom3_combine(uint64_t* z, std::size_t na, std::size_t nb, uint64_t* ux, uint64_t* sx, uint64_t* t);

// z := a * b by the schoolbook kernel alone; z gets na + nb words, disjoint from a and b.
void gf2_mul_basecase(uint64_t* z, const uint64_t* a, std::size_t na, const uint64_t* b, std::size_t nb,
                      const Gf2Kernel& k);

}  // namespace kelbo

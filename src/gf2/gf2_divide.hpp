// Quotient and remainder of arbitrary packed GF(2) polynomials through a
// truncated inverse of the divisor (one product for the quotient, one for the
// remainder), or bit by bit for divisors below the kernel's shift_rem_bits.
#pragma once
#include <cstddef>
#include <cstdint>

#include "gf2/gf2_kernel.hpp"

namespace kelbo {

// Scratch words gf2_divrem and gf2_quo need for na- and nb-word operands.
std::size_t gf2_divrem_scratch_words(std::size_t na, std::size_t nb);

// Needs b's top word nonzero. q := floor(a / b), r := a mod b; q gets na - nb + 1 words (none if na < nb),
// r gets nb words, both zero-padded; q, r, a, b and scratch pairwise disjoint.
void gf2_divrem(uint64_t* q, uint64_t* r, const uint64_t* a, std::size_t na, const uint64_t* b, std::size_t nb,
                uint64_t* scratch, const Gf2Kernel& k);

// q := floor(a / b) (the exact quotient when b divides a) without the remainder; rooms as gf2_divrem.
void gf2_quo(uint64_t* q, const uint64_t* a, std::size_t na, const uint64_t* b, std::size_t nb, uint64_t* scratch,
             const Gf2Kernel& k);

}  // namespace kelbo

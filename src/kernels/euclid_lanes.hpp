// One elimination step of Euclid's remainder sequence on AVX2 lanes, for
// polynomials kept reversed (leading coefficient first), so that a step
// moves every coefficient down by one place: the move is made in registers,
// and every load of the remainder meets the store of the step before at its
// own place (a load across two stores would wait for both).
#pragma once
#include <cstdint>

#include "kernels/field.hpp"

namespace kelbo {

// Whether the steps take the field: 3 p^2 below 2^52.
bool euclid_lanes_fit(const Field& F);

// r[j] := (s r[j + 1] + t u[j + 1]) mod p for j < len, in whole vectors of
// four: r is read up to len + 7 words and written up to len + 3, u read up to
// len + 4. s, t and the words of r and u that count are residues.
void euclid_eliminate_avx2(const Field& F, uint32_t* r, const uint32_t* u, uint32_t len, uint32_t s, uint32_t t);

// Two steps at once: r[j] := (a r[j + 2] + b u[j + 2] + c u[j + 1]) mod p
// for j < len, in whole vectors of four: r is read up to len + 8 words and
// written up to len + 3, u read up to len + 5.
void euclid_eliminate2_avx2(const Field& F, uint32_t* r, const uint32_t* u, uint32_t len, uint32_t a, uint32_t b,
                            uint32_t c);

// In place, without a move: x[i] := (a x[i] + b y[i] + c z[i]) mod p for
// i < len, whole vectors of four and the rest one at a time (for remainders
// kept lowest first, as the half-gcd's are). Reads and writes len words.
void euclid_combine_avx2(const Field& F, uint32_t* x, const uint32_t* y, const uint32_t* z, uint32_t len, uint32_t a,
                         uint32_t b, uint32_t c);

}  // namespace kelbo

// The sizing of the half-gcd's scratch, for the engine's one sizing of the
// arena (the algorithm is in gcd_half.cpp).
#pragma once
#include <cstdint>

namespace kelbo::detail {

// Arena words of half_divide for c of degree at most n and a quotient of
// degree at most k (products' own scratch aside).
uint64_t half_divide_words(uint64_t n, uint64_t k);

// Arena words of half_gcd_matrix for a of degree at most n, its outputs and
// the products' own scratch aside.
uint64_t half_gcd_matrix_words(uint64_t n);

// Arena words of poly_gcd_half on degree D (products' own scratch aside).
uint64_t gcd_half_words(uint64_t D);

}  // namespace kelbo::detail

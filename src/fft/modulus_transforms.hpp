// Remainders at about the cost of one product. For a divisor g of degree m
// and quotients of degree up to q (q <= m - 2, the products of two reduced
// polynomials), G = floor(x^(m + q) / g) gives the quotient of every a of
// degree up to m + q as Q = floor(floor(a / x^m) G / x^q): one product whose
// top half is read from a cyclic convolution long enough not to wrap. The
// remainder is a - Q g below x^m, and Q g is only needed modulo x^N - 1 for
// N >= m: every coefficient that wraps onto the low m sits at m or above,
// where Q g equals a. The Modulus keeps the spectra of G and of g.
#pragma once
#include <cstdint>

#include "fft/product.hpp"
#include "field/arena.hpp"
#include "field/field.hpp"
#include "poly/engine.hpp"

namespace kelbo {

// Fills M's spectra when its divisor is long enough for the transform to pay
// (and the tables reach), using the arena for the transform of G.
void modulus_keep_spectra(const Field& F, const ProductTables& T, ScratchArena& arena, Modulus& M);

// The most words modulus_keep_spectra keeps for a divisor of degree at most D.
uint64_t modulus_spectra_words(uint32_t D);

// dest := a mod g, trimmed, for a of degree n (coefficients a[0 .. n]), m <= n
// <= m + M.fast_q; false, with nothing done, when M keeps no spectra or a is
// longer. dest needs m slots and may overlap a only where it is a itself.
bool rem_by_spectra(const Field& F, const ProductTables& T, ScratchArena& arena, PolyBlock* dest, const uint32_t* a,
                    uint32_t n, const Modulus& M);

// Arena words rem_by_spectra takes at degree D.
uint64_t rem_by_spectra_words(uint32_t D);

}  // namespace kelbo

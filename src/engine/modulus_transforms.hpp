// Remainders at about the cost of one product. For a divisor g of degree m
// and quotients of degree up to q (q <= m - 2, the products of two reduced
// polynomials), G = floor(x^(m + q) / g) gives the quotient of every a of
// degree up to m + q as Q = floor(floor(a / x^m) G / x^q): one product whose
// top half is read from a cyclic convolution long enough not to wrap. The
// remainder is a - Q g below x^m, and Q g is only needed modulo x^N - 1 for
// N >= m: every coefficient that wraps onto the low m sits at m or above,
// where Q g equals a. A Modulus keeps the spectra of G and of g.
#pragma once
#include <cstdint>

#include <vector>

#include "engine/poly_block.hpp"
#include "engine/product.hpp"
#include "kernels/arena.hpp"
#include "kernels/field.hpp"

namespace kelbo {

// The spectra of G and g, empty where the transform does not pay.
struct ModulusSpectra {
  std::vector<uint32_t> words;
  uint32_t fast_q = 0;  // the longest quotient they serve
  uint32_t primes = 0;  // transform primes of each spectrum
  uint64_t n1 = 0;      // length of the quotient's spectrum
  uint64_t n2 = 0;      // length of the divisor's spectrum
};

// Fills S for the divisor g (degree m) with reversed inverse v, built for
// dividends of degree up to L, when g is long enough for the transform to pay
// (and the tables reach), using the arena for the transform of G.
void modulus_keep_spectra(const Field& F, const ProductTables& T, ScratchArena& arena, ModulusSpectra& S,
                          const PolyBlock* g, const PolyBlock* v, uint32_t L);

// The most words modulus_keep_spectra keeps for a divisor of degree at most D.
uint64_t modulus_spectra_words(uint32_t D);

// dest := a mod g, trimmed, for a of degree n (coefficients a[0 .. n]), m <= n
// <= m + S.fast_q, g's reversed inverse v; false, with nothing done, when S is empty or a is longer.
// dest needs m slots and may overlap a only where it is a itself.
// A team, where given, takes the long transforms.
bool rem_by_spectra(const Field& F, const ProductTables& T, ScratchArena& arena, PolyBlock* dest, const uint32_t* a,
                    uint32_t n, const ModulusSpectra& S, const PolyBlock* g, const PolyBlock* v,
                    const TransformTeam* team = nullptr);

// Arena words rem_by_spectra takes at degree D.
uint64_t rem_by_spectra_words(uint32_t D);

}  // namespace kelbo

// Euclid's algorithm on packed GF(2) polynomials by word-level rounds, which
// can also keep the matrix of the steps taken: the gcd's last stage and the
// half-gcd's base case.
#pragma once
#include <cstddef>
#include <cstdint>

#include "gf2/gf2_kernel.hpp"

namespace kelbo {

// A polynomial under reduction: words w[0, cap), zero from len on.
struct Gf2Operand {
  uint64_t* w = nullptr;
  std::size_t cap = 0;
  std::size_t len = 0;
  int64_t deg = -1;
};

// After words [0, written) of x were written: clears the words from written up
// to x's old length, then finds its length and degree.
void gf2_operand_settle(Gf2Operand& x, std::size_t written);

// A pair (A, B) under Euclid's steps with spare buffers T, U of A's room; with
// track, also the matrix taking the starting pair (a, b) to it,
// A = M[0][0] a + M[0][1] b and B = M[1][0] a + M[1][1] b, and spare entries
// MT, all of one room (deg a - stop bits suffice).
struct Gf2EuclidPair {
  Gf2Operand A, B, T, U;
  bool track = false;
  Gf2Operand M[2][2], MT[2][2];
};

// p.A := a (na words), p.B := b (nb words), T and U zero, each over L words
// of storage from words (4 L words in all); L must exceed na and nb.
void gf2_euclid_pair_load(Gf2EuclidPair& p, uint64_t* words, std::size_t L, const uint64_t* a, std::size_t na,
                          const uint64_t* b, std::size_t nb);

// Euclid's steps on p until B = 0 or, for stop >= 0, until deg B < stop <= deg A
// (at the end of a division).
void gf2_euclid_reduce(Gf2EuclidPair& p, int64_t stop, const Gf2Kernel& k);

}  // namespace kelbo

// Remainders modulo a fixed packed GF(2) polynomial f of degree n >= 1, set up
// once: f and v = floor(x^(2n-1) / f) turn the quotient of a dividend of
// degree < 2n into one product and the remainder into a second.
#pragma once
#include <cstddef>
#include <cstdint>

#include "gf2/gf2_kernel.hpp"

namespace kelbo {

struct Gf2Modulus {
  std::size_t n = 0;            // deg f
  std::size_t fw = 0;           // words of f: n / 64 + 1
  std::size_t rw = 0;           // words of a remainder: ceil(n / 64)
  const uint64_t* f = nullptr;  // fw words
  const uint64_t* v = nullptr;  // rw words: floor(x^(2n-1) / f)
  Gf2Kernel kernel;
};

// Storage words of a modulus of degree n (f and v).
std::size_t gf2_modulus_words(std::size_t n);
// Scratch words gf2_modulus_build needs for degree n.
std::size_t gf2_modulus_build_scratch_words(std::size_t n);
// Scratch words gf2_rem, gf2_mulmod and gf2_sqrmod need for a modulus of degree n.
std::size_t gf2_modulus_scratch_words(std::size_t n);

// For deg f >= 1; storage must outlive M, f need not.
// M := the modulus f; storage gets gf2_modulus_words(deg f) words, disjoint from f and scratch.
void gf2_modulus_build(Gf2Modulus& M, uint64_t* storage, const uint64_t* f, std::size_t nf, uint64_t* scratch,
                       const Gf2Kernel& k);

// z := a mod f for deg a <= 2n - 1 (na words); z gets M.rw words and may equal a.
void gf2_rem(uint64_t* z, const uint64_t* a, std::size_t na, const Gf2Modulus& M, uint64_t* scratch);

// z := a b mod f for a, b of M.rw words each, reduced; z gets M.rw words and may equal a or b.
void gf2_mulmod(uint64_t* z, const uint64_t* a, const uint64_t* b, const Gf2Modulus& M, uint64_t* scratch);

// z := a^2 mod f for a of M.rw words, reduced; z gets M.rw words and may equal a.
void gf2_sqrmod(uint64_t* z, const uint64_t* a, const Gf2Modulus& M, uint64_t* scratch);

}  // namespace kelbo

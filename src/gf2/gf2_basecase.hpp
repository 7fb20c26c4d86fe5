// Word-level carry-less products over GF(2): the schoolbook base case of the
// products, squaring by spreading bits, and the 2x2 word matrices the gcd
// applies. Each has a portable form and, on x86-64, a PCLMULQDQ form (the base
// case a VPCLMULQDQ one too) giving identical words.
#pragma once
#include <cstddef>
#include <cstdint>

namespace kelbo {

// hi:lo := a * b as polynomials of degree < 64; returns lo.
uint64_t gf2_clmul_word_portable(uint64_t a, uint64_t b, uint64_t* hi);

// z := a * b by schoolbook; z gets na + nb words, disjoint from a and b; na, nb >= 1.
void gf2_mul_basecase_portable(uint64_t* z, const uint64_t* a, std::size_t na, const uint64_t* b, std::size_t nb);

// z := a^2; z gets 2 na words and may equal a (filled from the top down).
void gf2_sqr_portable(uint64_t* z, const uint64_t* a, std::size_t na);

// The rows of a 2x2 matrix of single words applied to (a, b): t := ux a + wx b,
// u := uy a + wy b; t and u get n + 1 words, disjoint from a, b and each other.
struct Gf2WordMatrix {
  uint64_t ux, wx, uy, wy;
};
void gf2_mat2_word_portable(uint64_t* t, uint64_t* u, const Gf2WordMatrix& m, const uint64_t* a, const uint64_t* b,
                            std::size_t n);

#if defined(__x86_64__)
// The same operations by PCLMULQDQ; call only where
// gf2_form_runs(cpu, Gf2Form::pclmul).
uint64_t gf2_clmul_word_pclmul(uint64_t a, uint64_t b, uint64_t* hi);
void gf2_mul_basecase_pclmul(uint64_t* z, const uint64_t* a, std::size_t na, const uint64_t* b, std::size_t nb);
void gf2_sqr_pclmul(uint64_t* z, const uint64_t* a, std::size_t na);
void gf2_mat2_word_pclmul(uint64_t* t, uint64_t* u, const Gf2WordMatrix& m, const uint64_t* a, const uint64_t* b,
                          std::size_t n);
// The base case and the matrix rows by VPCLMULQDQ; call only where
// gf2_form_runs(cpu, Gf2Form::vpclmul).
void gf2_mul_basecase_vpclmul(uint64_t* z, const uint64_t* a, std::size_t na, const uint64_t* b, std::size_t nb);
void gf2_mat2_word_vpclmul(uint64_t* t, uint64_t* u, const Gf2WordMatrix& m, const uint64_t* a, const uint64_t* b,
                           std::size_t n);
// The base case by VPCLMULQDQ on 512-bit registers; call only where
// gf2_form_runs(cpu, Gf2Form::vpclmul512).
void gf2_mul_basecase_vpclmul512(uint64_t* z, const uint64_t* a, std::size_t na, const uint64_t* b, std::size_t nb);
#endif

}  // namespace kelbo

// Square-free factorization: Yun's loop for the multiplicities that p does not
// divide, a recursive p-th root for the rest, and a merge of both results.
#pragma once
#include <cstdio>

#include "app/state.hpp"
#include "factor/factor_list.hpp"
#include "poly/engine.hpp"

namespace kelbo {

namespace detail {
// dest := dest * factor through product_scratch, so dest may be a factor too.
template <class Mul>
void multiply_into(Polynomial& dest, const Polynomial& factor) {
  using E = Engine<Mul>;
  E::poly_mul(E::ws.product_scratch, dest.get(), factor.get());
  poly_copy(dest.get(), E::ws.product_scratch);
}
}  // namespace detail

// Fills map (empty on entry) with multiplicity -> product of the irreducible
// factors of f of that multiplicity. f monic of degree n >= 0, only read.
template <class Mul>
void square_free_factor(const Polynomial& f, SquareFreeMap& map) {
  using E = Engine<Mul>;
  const uint32_t n = f->deg;
  const uint32_t p = field_prime;
  if (verbosity) std::fprintf(stderr, "SF(%d) entering.\n", static_cast<int>(n));
  if (n == 0) {
    map.emplace(1u, f);
    return;
  }
  Polynomial E1 = poly_new(n), A0 = poly_new(n), B = poly_new(n), C = poly_new(n), A = poly_new(n),
             T = poly_new(n);

  poly_derivative(E1.get(), f.get());
  E::poly_gcd(A0.get(), f.get(), E1.get());
  {
    const Modulus M = E::modulus_build(A0, n);
    E::poly_quotient_pre(B.get(), f.get(), M);
    E::poly_quotient_pre(C.get(), E1.get(), M);
  }

  // Yun: iteration i finds the factors of multiplicity i (mod p).
  for (uint32_t i = 1; B->deg > 0; ++i) {
    poly_derivative(E1.get(), B.get());
    poly_sub(C.get(), C.get(), E1.get());
    E::poly_gcd(A.get(), B.get(), C.get());
    if (A->deg > 0) map.emplace(i, poly_clone(A));
    const Modulus M = E::modulus_build(A, B->deg > C->deg ? B->deg : C->deg);
    E::poly_quotient_pre(B.get(), B.get(), M);
    E::poly_quotient_pre(C.get(), C.get(), M);
  }

  // What the found factors do not explain is a p-th power.
  poly_copy(A.get(), E::one.get());
  for (const auto& [k, a_k] : map) {
    E::poly_pow(T.get(), a_k.get(), k);
    detail::multiply_into<Mul>(A, T);
  }
  {
    const Modulus M = E::modulus_build(A, n);
    E::poly_quotient_pre(A0.get(), f.get(), M);
  }
  if (A0->deg == 0) return;

  if (verbosity) std::fprintf(stderr, "SF(%d) recursion.\n", static_cast<int>(n));
  // Every coefficient of GF(p) is its own p-th root.
  const uint32_t root_deg = A0->deg / p;
  for (uint32_t i = 1; i <= root_deg; ++i) A0[i] = A0[static_cast<std::size_t>(i) * p];
  A0->deg = root_deg;

  SquareFreeMap P;
  P.swap(map);
  SquareFreeMap S;
  square_free_factor<Mul>(A0, S);
  if (verbosity) std::fprintf(stderr, "SF(%d) combining results.\n", static_cast<int>(n));

  // Factors seen by both: multiplicity p K + L.
  for (const auto& [K, s_K] : S) {
    for (const auto& [L, a_L] : P) {
      E::poly_gcd(A.get(), a_L.get(), s_K.get());
      if (A->deg > 0) map.emplace(p * K + L, poly_clone(A));
    }
  }
  // Factors seen only by the recursion: multiplicity exactly p K. The keys
  // p K + 1 .. p K + p - 1 are visited as a range of the map, so only present
  // entries are read.
  uint32_t K_max = 0;
  for (auto& [K, s_K] : S) {
    poly_copy(A.get(), E::one.get());
    const uint64_t lo = uint64_t{p} * K + 1, hi = uint64_t{p} * K + p - 1;
    for (auto it = map.lower_bound(static_cast<uint32_t>(lo)); it != map.end() && it->first <= hi; ++it)
      detail::multiply_into<Mul>(A, it->second);
    if (A->deg > 0) {
      const Modulus M = E::modulus_build(A, s_K->deg);
      E::poly_quotient_pre(s_K.get(), s_K.get(), M);
    }
    if (s_K->deg > 0) map.emplace(p * K, s_K);
    if (K > K_max) K_max = K;
  }
  // Factors seen only by Yun's loop: multiplicity exactly L.
  for (auto& [L, a_L] : P) {
    poly_copy(A.get(), E::one.get());
    for (uint32_t j = 1; j <= K_max; ++j) {
      auto it = map.find(p * j + L);
      if (it != map.end()) detail::multiply_into<Mul>(A, it->second);
    }
    if (A->deg > 0) {
      const Modulus M = E::modulus_build(A, a_L->deg);
      E::poly_quotient_pre(a_L.get(), a_L.get(), M);
    }
    if (a_L->deg > 0) map.emplace(L, a_L);
  }
}

}  // namespace kelbo

// Square-free factorization: Yun's loop for the multiplicities that p does not
// divide, a recursive p-th root for the rest, and a merge of both results.
#pragma once
#include "factor/factor_list.hpp"
#include "factor/domain.hpp"
#include "factor/progress.hpp"

namespace kelbo {

// Words the stage holds beside the engine's workspace at degree D: its six
// work polynomials (the map's entries are counted by the stages they go to).
inline uint64_t square_free_words(uint32_t D) { return 6 * (uint64_t{D} + 3); }

// Fills map (empty on entry) with multiplicity -> product of the irreducible
// factors of f of that multiplicity. f monic of degree n >= 0, only read. E is
// an engine; its workspace covers degree n.
template <FactorDomain E>
void square_free_factor(E& eng, const typename E::Poly& f, SquareFreeMapOf<typename E::Poly>& map, const Progress& sink) {
  const uint32_t n = f->deg;
  const uint32_t p = eng.prime();
  progress_note(sink, "SF(%d) entering.\n", static_cast<int>(n));
  if (n == 0) {
    map.emplace(1u, f);  // shares f: the stages after this one only read a constant
    return;
  }
  typename E::Poly E1 = eng.poly_new(n), A0 = eng.poly_new(n), B = eng.poly_new(n), C = eng.poly_new(n), A = eng.poly_new(n),
             T = eng.poly_new(n);

  eng.poly_derivative(E1.get(), f.get());
  eng.poly_gcd(A0.get(), f.get(), E1.get());
  eng.poly_div_exact(B.get(), f.get(), A0.get());
  eng.poly_div_exact(C.get(), E1.get(), A0.get());

  // Yun: iteration i finds the factors of multiplicity i (mod p).
  for (uint32_t i = 1; B->deg > 0; ++i) {
    eng.check_cancel();
    eng.poly_derivative(E1.get(), B.get());
    eng.poly_sub(C.get(), C.get(), E1.get());
    eng.poly_gcd(A.get(), B.get(), C.get());
    if (A->deg > 0) map.emplace(i, eng.poly_clone(A));
    eng.poly_div_exact(B.get(), B.get(), A.get());
    eng.poly_div_exact(C.get(), C.get(), A.get());
  }

  // What the found factors do not explain is a p-th power.
  eng.poly_copy(A.get(), eng.one());
  for (const auto& [k, a_k] : map) {
    eng.poly_pow(T.get(), a_k.get(), k);
    eng.poly_mul(A.get(), A.get(), T.get());
  }
  eng.poly_div_exact(A0.get(), f.get(), A.get());
  if (A0->deg == 0) return;

  progress_note(sink, "SF(%d) recursion.\n", static_cast<int>(n));
  // Every coefficient of GF(p) is its own p-th root.
  eng.poly_pth_root(A0.get(), A0.get());

  SquareFreeMapOf<typename E::Poly> P;
  P.swap(map);
  SquareFreeMapOf<typename E::Poly> S;
  square_free_factor(eng, A0, S, sink);
  progress_note(sink, "SF(%d) combining results.\n", static_cast<int>(n));

  // Factors seen by both: multiplicity p K + L.
  for (const auto& [K, s_K] : S) {
    for (const auto& [L, a_L] : P) {
      eng.poly_gcd(A.get(), a_L.get(), s_K.get());
      if (A->deg > 0) map.emplace(p * K + L, eng.poly_clone(A));
    }
  }
  // Factors seen only by the recursion: multiplicity exactly p K. The keys
  // p K + 1 .. p K + p - 1 are visited as a range of the map, so only present
  // entries are read.
  uint32_t K_max = 0;
  for (auto& [K, s_K] : S) {
    eng.poly_copy(A.get(), eng.one());
    const uint64_t lo = uint64_t{p} * K + 1, hi = uint64_t{p} * K + p - 1;
    for (auto it = map.lower_bound(static_cast<uint32_t>(lo)); it != map.end() && it->first <= hi; ++it)
      eng.poly_mul(A.get(), A.get(), it->second.get());
    if (A->deg > 0) eng.poly_div_exact(s_K.get(), s_K.get(), A.get());
    if (s_K->deg > 0) map.emplace(p * K, s_K);
    if (K > K_max) K_max = K;
  }
  // Factors seen only by Yun's loop: multiplicity exactly L.
  for (auto& [L, a_L] : P) {
    eng.poly_copy(A.get(), eng.one());
    for (uint32_t j = 1; j <= K_max; ++j) {
      auto it = map.find(p * j + L);
      if (it != map.end()) eng.poly_mul(A.get(), A.get(), it->second.get());
    }
    if (A->deg > 0) eng.poly_div_exact(a_L.get(), a_L.get(), A.get());
    if (a_L->deg > 0) map.emplace(L, a_L);
  }
}

}  // namespace kelbo

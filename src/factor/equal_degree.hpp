// Equal-degree factorization: random splitting through the trace map.
#pragma once
#include <cstdio>
#include <cstdlib>

#include "app/state.hpp"
#include "factor/distinct_degree.hpp"
#include "factor/factor_list.hpp"
#include "poly/engine.hpp"

namespace kelbo {

// result := R + R^p + ... + R^(p^(k-1)) mod f, f = M.g, by doubling: composing
// with x^(p^s) mod f raises to the power p^s. deg R < deg f, X1 = x^p mod f,
// k >= 1; result needs deg f + 1 slots.
template <class Mul>
void frobenius_trace(const Polynomial& R, const Polynomial& X1, const Modulus& M, uint32_t k,
                     Polynomial& result) {
  using E = Engine<Mul>;
  const uint32_t n = M.g->deg;
  Polynomial X = poly_new(n), Y = poly_new(n), S = poly_new(n), T = poly_new(n);
  poly_copy(Y.get(), X1.get());
  poly_copy(S.get(), R.get());
  if (k & 1) {
    poly_copy(result.get(), R.get());
    poly_copy(X.get(), X1.get());
  } else {
    poly_copy(result.get(), E::zero.get());
    poly_copy(X.get(), E::x.get());
  }
  // S = R + ... + R^(p^(2^j - 1)) and Y = x^(p^(2^j)); result sums the first c
  // terms and X = x^(p^c), c the bits of k handled so far.
  for (uint32_t m = k >> 1; m != 0; m >>= 1) {
    E::assign_composition(T, {S, Y, M});
    poly_add(S.get(), S.get(), T.get());
    E::assign_composition(Y, {Y, Y, M});
    if (m & 1) {
      E::assign_composition(T, {S, X, M});
      poly_add(result.get(), result.get(), T.get());
      E::assign_composition(X, {X, Y, M});
    }
  }
}

// Appends the irreducible factors of g (monic, a product of distinct
// irreducibles of degree d) to out, dividing g in place as it splits.
template <class Mul>
void equal_degree_split(Polynomial& g, FactorList& out, uint32_t d) {
  using E = Engine<Mul>;
  const uint32_t n = g->deg;
  if (n == d) {
    out.push_back({1, g});
    const std::size_t c = out.size();
    if (c % 500 == 0 && verbosity >= 2) {
      std::fprintf(stderr, "[%d/%d] ", static_cast<int>(c), static_cast<int>(out.capacity()));
      std::fflush(stderr);
    }
    return;
  }
  const uint32_t p = field_prime;
  Polynomial R = poly_new(n), G = poly_new(n), D = poly_new(n);
  const uint32_t e = (p - 1) / 2;
  Polynomial X1 = poly_new(n);
  {
    const Modulus M = E::modulus_build(g, 2 * n);
    E::poly_powmod(X1.get(), E::x.get(), p, M);
    for (;;) {
      uint32_t* r = R->coeffs();
      for (uint32_t i = n - 1; i >= 1; --i) r[i] = static_cast<uint32_t>(std::rand()) % p;
      r[0] = static_cast<uint32_t>(std::rand()) % p;
      R->deg = n - 1;
      poly_trim(R.get());
      frobenius_trace<Mul>(R, X1, M, d, G);
      if (p & 1) {
        E::poly_powmod(G.get(), G.get(), e, M);
        poly_sub(G.get(), G.get(), E::one.get());
      }
      E::poly_gcd(D.get(), G.get(), g.get());
      if ((p & 1) && (D->deg == 0 || D->deg == n)) {
        poly_add(G.get(), G.get(), E::one.get());
        poly_add(G.get(), G.get(), E::one.get());
        E::poly_gcd(D.get(), G.get(), g.get());
      }
      if (D->deg > 0 && D->deg < n) break;
    }
  }
  {
    const Modulus M = E::modulus_build(D, n);
    E::poly_quotient_pre(g.get(), g.get(), M);
  }
  equal_degree_split<Mul>(D, out, d);
  equal_degree_split<Mul>(g, out, d);
}

// Splits g into its deg g / d irreducible factors of degree d, appended to out.
template <class Mul>
void equal_degree_factor(Polynomial& g, FactorList& out, uint32_t d) {
  const uint32_t r = g->deg / d;
  if (verbosity >= 1) std::fprintf(stderr, "ED(%d of deg %d) entering.\n", static_cast<int>(r), static_cast<int>(d));
  if (r > 1) out.reserve(r);
  equal_degree_split<Mul>(g, out, d);
  if (out.size() >= 500 && verbosity >= 2) {
    std::fputs("\n", stderr);
    std::fflush(stderr);
  }
}

}  // namespace kelbo

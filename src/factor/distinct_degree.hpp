// Distinct-degree factorization by baby steps and giant steps over the
// Frobenius powers x^(p^i) mod f.
#pragma once
#include <cstdio>
#include <vector>

#include "app/state.hpp"
#include "factor/factor_list.hpp"
#include "poly/engine.hpp"

namespace kelbo {

namespace detail {
inline void progress_item(uint32_t i, uint32_t of) {
  if (verbosity >= 2) {
    std::fprintf(stderr, "[%d/%d] ", static_cast<int>(i), static_cast<int>(of));
    std::fflush(stderr);
  }
}
inline void progress_end() {
  if (verbosity >= 2) {
    std::fputs("\n", stderr);
    std::fflush(stderr);
  }
}
}  // namespace detail

// Appends (d, product of the irreducible factors of degree d) to out for every
// degree d of f's factors, ascending. f is monic and square-free; it is divided
// in place and ends as the leftover cofactor (or 1), which is appended last.
template <class Mul>
void distinct_degree_factor(Polynomial& f, FactorList& out) {
  using E = Engine<Mul>;
  const uint32_t n = f->deg;
  if (verbosity >= 1) std::fprintf(stderr, "DD(%d) entering.\n", static_cast<int>(n));
  if (n <= 1) {
    out.push_back({1, f});
    return;
  }
  // t intervals of t degrees each cover 1 .. t^2 >= n/2; a factor no interval
  // catches has degree above n/2, so there is at most one, the leftover.
  const uint32_t t = ceil_sqrt(n >> 1);
  Polynomial P = poly_new(n), Q = poly_new(n);
  const Modulus Mf = E::modulus_build(f, 2 * n);

  if (verbosity >= 1) std::fputs("DD [1/5] computing h...\n", stderr);
  std::vector<Polynomial> h, H, I, F;
  h.reserve(t > 2 ? t : 2);
  h.push_back(poly_clone(E::x));
  E::poly_powmod(P.get(), E::x.get(), field_prime, Mf);
  h.push_back(poly_clone(P));
  if (verbosity >= 2) {
    std::fprintf(stderr, "[1/%d] [2/%d] ", static_cast<int>(t), static_cast<int>(t));
    std::fflush(stderr);
  }
  for (uint32_t i = 2; i < t; ++i) {
    E::assign_composition(P, {h[i - 1], h[1], Mf});
    h.push_back(poly_clone(P));
    detail::progress_item(i + 1, t);
  }
  detail::progress_end();

  if (verbosity >= 1) std::fputs("DD [2/5] computing H...\n", stderr);
  H.reserve(t + 1);
  H.push_back(E::zero);
  E::assign_composition(P, {h[t - 1], h[1], Mf});
  H.push_back(poly_clone(P));
  detail::progress_item(1, t);
  for (uint32_t j = 2; j <= t; ++j) {
    E::assign_composition(P, {H[j - 1], H[1], Mf});
    H.push_back(poly_clone(P));
    detail::progress_item(j, t);
  }
  detail::progress_end();

  if (verbosity >= 1) std::fputs("DD [3/5] computing I...\n", stderr);
  I.reserve(t + 1);
  I.push_back(E::zero);
  for (uint32_t j = 1; j <= t; ++j) {
    poly_copy(P.get(), E::one.get());
    for (uint32_t k = 0; k < t; ++k) {
      poly_sub(Q.get(), H[j].get(), h[k].get());
      E::poly_mul(E::ws.power_result, P.get(), Q.get());
      E::poly_rem_pre(P.get(), E::ws.power_result, Mf);
    }
    I.push_back(poly_clone(P));
  }

  if (verbosity >= 1) std::fputs("DD [4/5] computing F...\n", stderr);
  F.reserve(t + 1);
  F.push_back(E::zero);
  for (uint32_t j = 1; j <= t; ++j) {
    E::poly_gcd(P.get(), f.get(), I[j].get());
    if (P->deg > 0) {
      const Modulus M = E::modulus_build(P, f->deg);
      E::poly_quotient_pre(f.get(), f.get(), M);
    }
    F.push_back(poly_clone(P));
  }

  if (verbosity >= 1) std::fputs("DD [5/5] computing results...\n", stderr);
  for (uint32_t j = 1; j <= t; ++j) {
    for (uint32_t k = t; k-- > 0;) {
      poly_sub(Q.get(), H[j].get(), h[k].get());
      E::poly_gcd(P.get(), F[j].get(), Q.get());
      if (P->deg > 0) {
        const Modulus M = E::modulus_build(P, F[j]->deg);
        E::poly_quotient_pre(F[j].get(), F[j].get(), M);
        out.push_back({t * j - k, poly_clone(P)});
      }
    }
  }
  if (f->deg > 0) out.push_back({f->deg, f});
}

}  // namespace kelbo

// Distinct-degree factorization by baby steps and giant steps over the
// Frobenius powers x^(p^i) mod f.
#pragma once
#include <vector>

#include "factor/factor_list.hpp"
#include "field/progress.hpp"
#include "poly/frobenius.hpp"

namespace kelbo {

// Appends (d, product of the irreducible factors of degree d) to out for every
// degree d of f's factors, ascending. f is monic and square-free; it is divided
// in place and ends as the leftover cofactor (or 1), which is appended last.
template <class E>
void distinct_degree_factor(E& eng, Polynomial& f, FactorList& out, const Progress& sink) {
  const uint32_t n = f->deg;
  progress_note(sink, "DD(%d) entering.\n", static_cast<int>(n));
  if (n <= 1) {
    out.push_back({1, f});
    return;
  }
  // t intervals of t degrees each cover 1 .. t^2 >= n/2; a factor no interval
  // catches has degree above n/2, so there is at most one, the leftover.
  const uint32_t t = ceil_sqrt(n >> 1);
  const int ti = static_cast<int>(t);
  Polynomial P = poly_new(n), Q = poly_new(n);
  const auto Mf = eng.modulus_build(f, 2 * n);

  progress_note(sink, "DD [1/5] computing h...\n");
  std::vector<Polynomial> h, H, I, F;
  h.reserve(t > 2 ? t : 2);
  h.push_back(poly_clone(eng.x));
  eng.poly_powmod(P.get(), eng.x.get(), eng.field.p, Mf);
  h.push_back(poly_clone(P));
  progress_detail(sink, "[1/%d] [2/%d] ", ti, ti);
  H.reserve(t + 1);
  H.push_back(eng.zero);
  {
    // h_i = h_(i-1)^p and H_1 = h_(t-1)^p: one step of the Frobenius map each.
    const FrobeniusPower step = frobenius_prepare(eng, h[1], 1, Mf, t - 1);
    for (uint32_t i = 2; i < t; ++i) {
      frobenius_apply(eng, P.get(), h[i - 1].get(), step, Mf);
      h.push_back(poly_clone(P));
      progress_detail(sink, "[%d/%d] ", static_cast<int>(i + 1), ti);
    }
    progress_detail(sink, "\n");

    progress_note(sink, "DD [2/5] computing H...\n");
    frobenius_apply(eng, P.get(), h[t - 1].get(), step, Mf);
    H.push_back(poly_clone(P));
    progress_detail(sink, "[%d/%d] ", 1, ti);
  }
  {
    // H_j = H_(j-1)^(p^t): t steps of the map at once.
    const FrobeniusPower giant = frobenius_prepare(eng, H[1], t, Mf, t - 1);
    for (uint32_t j = 2; j <= t; ++j) {
      frobenius_apply(eng, P.get(), H[j - 1].get(), giant, Mf);
      H.push_back(poly_clone(P));
      progress_detail(sink, "[%d/%d] ", static_cast<int>(j), ti);
    }
  }
  progress_detail(sink, "\n");

  progress_note(sink, "DD [3/5] computing I...\n");
  I.reserve(t + 1);
  I.push_back(eng.zero);
  for (uint32_t j = 1; j <= t; ++j) {
    poly_copy(P.get(), eng.one.get());
    for (uint32_t k = 0; k < t; ++k) {
      eng.poly_sub(Q.get(), H[j].get(), h[k].get());
      eng.poly_mulmod(P.get(), P.get(), Q.get(), Mf);
    }
    I.push_back(poly_clone(P));
  }

  progress_note(sink, "DD [4/5] computing F...\n");
  F.reserve(t + 1);
  F.push_back(eng.zero);
  for (uint32_t j = 1; j <= t; ++j) {
    eng.poly_gcd(P.get(), f.get(), I[j].get());
    if (P->deg > 0) eng.poly_div_exact(f.get(), f.get(), P.get());
    F.push_back(poly_clone(P));
  }

  progress_note(sink, "DD [5/5] computing results...\n");
  for (uint32_t j = 1; j <= t; ++j) {
    for (uint32_t k = t; k-- > 0;) {
      eng.poly_sub(Q.get(), H[j].get(), h[k].get());
      eng.poly_gcd(P.get(), F[j].get(), Q.get());
      if (P->deg > 0) {
        eng.poly_div_exact(F[j].get(), F[j].get(), P.get());
        out.push_back({t * j - k, poly_clone(P)});
      }
    }
  }
  if (f->deg > 0) out.push_back({f->deg, f});
}

}  // namespace kelbo

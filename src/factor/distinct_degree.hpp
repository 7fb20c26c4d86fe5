// Distinct-degree factorization by baby steps and giant steps over the
// Frobenius powers x^(p^i) mod f.
#pragma once
#include <optional>
#include <vector>

#include "factor/factor_list.hpp"
#include "factor/domain.hpp"
#include "factor/progress.hpp"
#include "kernels/field.hpp"

namespace kelbo {

// Appends (d, product of the irreducible factors of degree d) to out for every
// degree d of f's factors, ascending. f is monic and square-free; it is divided
// in place and ends as the leftover cofactor (or 1), which is appended last.
template <FactorDomain E>
void distinct_degree_factor(E& eng, typename E::Poly& f, FactorListOf<typename E::Poly>& out, const Progress& sink) {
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
  typename E::Poly P = eng.poly_new(n), Q = eng.poly_new(n);
  const auto Mf = eng.modulus_build(f, 2 * n);

  progress_note(sink, "DD [1/5] computing h...\n");
  std::vector<typename E::Poly> h;
  h.reserve(t > 2 ? t : 2);
  h.push_back(eng.poly_new(1));
  eng.poly_copy(h[0].get(), eng.x());
  eng.poly_powmod(P.get(), eng.x(), eng.prime(), Mf);
  h.push_back(eng.poly_clone(P));
  progress_detail(sink, "[1/%d] [2/%d] ", ti, ti);
  std::vector<typename E::Poly> H;
  H.reserve(t + 1);
  H.push_back(eng.poly_constant(0));
  {
    // h_i = h_(i-1)^p and H_1 = h_(t-1)^p: one step of the Frobenius map each.
    const auto step = eng.frobenius_prepare(h[1], 1, Mf, t - 1);
    for (uint32_t i = 2; i < t; ++i) {
      eng.frobenius_apply(P.get(), h[i - 1].get(), step, Mf);
      h.push_back(eng.poly_clone(P));
      progress_detail(sink, "[%d/%d] ", static_cast<int>(i + 1), ti);
    }
    progress_detail(sink, "\n");

    progress_note(sink, "DD [2/5] computing H...\n");
    eng.frobenius_apply(P.get(), h[t - 1].get(), step, Mf);
    H.push_back(eng.poly_clone(P));
    progress_detail(sink, "[%d/%d] ", 1, ti);
  }

  // Giant steps, interval products and interval factors, one interval at a
  // time: I_j is the product of H_j - h_k over k, and F_j = gcd(f, I_j) is
  // divided out of f. Once what is left of f is shorter than two factors of
  // the next interval's degrees, it is 1 or a single irreducible factor, and
  // no further interval needs computing.
  std::vector<typename E::Poly> F;
  F.reserve(t + 1);
  for (uint32_t j = 0; j <= t; ++j) F.push_back(eng.poly_constant(1));
  bool settled = false;
  {
    // H_j = H_(j-1)^(p^t), made when first needed.
    std::optional<typename E::Frobenius> giant;
    for (uint32_t j = 1; j <= t; ++j) {
      if (!settled) {
        if (j >= 2) {
          if (!giant) giant.emplace(eng.frobenius_prepare(H[1], t, Mf, t - 1));
          eng.frobenius_apply(P.get(), H[j - 1].get(), *giant, Mf);
          H.push_back(eng.poly_clone(P));
        }
        eng.poly_copy(P.get(), eng.one());
        for (uint32_t k = 0; k < t; ++k) {
          eng.poly_sub(Q.get(), H[j].get(), h[k].get());
          eng.poly_mulmod(P.get(), P.get(), Q.get(), Mf);
        }
        eng.poly_gcd(Q.get(), f.get(), P.get());
        if (Q->deg > 0) eng.poly_div_exact(f.get(), f.get(), Q.get());
        F[j] = eng.poly_clone(Q);
        settled = f->deg < 2 * (uint64_t{t} * j + 1);
      }
      if (j >= 2) progress_detail(sink, "[%d/%d] ", static_cast<int>(j), ti);
    }
  }
  progress_detail(sink, "\n");
  // A single factor left within the intervals is the whole factor of its own.
  if (settled && f->deg > 0 && f->deg <= uint64_t{t} * t) {
    F[(f->deg + t - 1) / t] = eng.poly_clone(f);
    eng.poly_set_constant(f.get(), 1);
  }
  progress_note(sink, "DD [3/5] computing I...\n");
  progress_note(sink, "DD [4/5] computing F...\n");

  progress_note(sink, "DD [5/5] computing results...\n");
  for (uint32_t j = 1; j <= t; ++j) {
    typename E::Poly& Fj = F[j];
    if (Fj->deg == 0) continue;
    // The factors of F_j have degrees in t (j - 1) + 1 .. t j; fewer than
    // twice the lowest make a single one.
    if (Fj->deg < 2 * (uint64_t{t} * (j - 1) + 1)) {
      out.push_back({Fj->deg, eng.poly_clone(Fj)});
      continue;
    }
    for (uint32_t k = t; k-- > 0 && Fj->deg > 0;) {
      eng.poly_sub(Q.get(), H[j].get(), h[k].get());
      eng.poly_gcd(P.get(), Fj.get(), Q.get());
      if (P->deg > 0) {
        eng.poly_div_exact(Fj.get(), Fj.get(), P.get());
        out.push_back({t * j - k, eng.poly_clone(P)});
      }
    }
  }
  if (f->deg > 0) out.push_back({f->deg, f});
}

}  // namespace kelbo

// Distinct-degree factorization by baby steps and giant steps over the
// Frobenius powers x^(p^i) mod f.
#pragma once
#include <algorithm>
#include <optional>
#include <vector>

#include "factor/factor_list.hpp"
#include "factor/domain.hpp"
#include "factor/progress.hpp"
#include "kernels/arena.hpp"
#include "kernels/field.hpp"

namespace kelbo {

// With threads to share the work, polynomials from this degree on take their
// intervals a round at a time: the round's interval products in parallel,
// then one gcd of f with their product (bench/ddf_split_bench.sh: below it a
// product modulo f costs less than handing it over).
inline constexpr uint32_t ddf_split_degree = 300;

// I := the product of H - h_k over k < t, modulo f = M.g: the product of the
// interval of H.
template <FactorDomain E>
void interval_product(E& eng, typename E::Block* I, const typename E::Block* H, const std::vector<typename E::Poly>& h,
                      uint32_t t, const typename E::Modulus& M) {
  ArenaMark mark(eng.ws.arena);
  typename E::Block* Q = eng.scratch_block(M.g->deg);
  eng.poly_copy(I, eng.one());
  for (uint32_t k = 0; k < t; ++k) {
    eng.poly_sub(Q, H, h[k].get());
    eng.poly_mulmod(I, I, Q, M);
  }
}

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
    auto giant_step = [&](uint32_t j) {
      if (!giant) giant.emplace(eng.frobenius_prepare(H[1], t, Mf, t - 1));
      eng.frobenius_apply(P.get(), H[j - 1].get(), *giant, Mf);
      H.push_back(eng.poly_clone(P));
    };
    // F_j := gcd(f, I_j), divided out of f; whether f is now settled.
    auto take_factor = [&](uint32_t j, typename E::Poly& Fj) {
      if (Fj->deg > 0) eng.poly_div_exact(f.get(), f.get(), Fj.get());
      F[j] = std::move(Fj);
      settled = f->deg < 2 * (uint64_t{t} * j + 1);
    };
    const bool rounds = eng.split_width() > 1 && n >= ddf_split_degree;
    for (uint32_t j = 1; j <= t;) {
      if (settled) {
        if (j >= 2) progress_detail(sink, "[%d/%d] ", static_cast<int>(j), ti);
        ++j;
        continue;
      }
      if (!rounds) {
        if (j >= 2) giant_step(j);
        interval_product(eng, P.get(), H[j].get(), h, t, Mf);
        eng.poly_gcd(Q.get(), f.get(), P.get());
        typename E::Poly Fj = eng.poly_clone(Q);
        take_factor(j, Fj);
        if (j >= 2) progress_detail(sink, "[%d/%d] ", static_cast<int>(j), ti);
        ++j;
        continue;
      }
      // A round: its giant steps, its interval products side by side, and
      // one gcd of f with their product, G, which holds every factor of f
      // that a gcd of the round finds; each F_j is then a gcd with what is
      // left of G, the same polynomial as a gcd with what is left of f.
      const uint32_t R = std::min<uint32_t>(eng.split_width(), t - j + 1);
      for (uint32_t r = 0; r < R; ++r)
        if (j + r >= 2 && H.size() <= j + r) giant_step(j + r);
      std::vector<typename E::Poly> I;
      I.reserve(R);
      for (uint32_t r = 0; r < R; ++r) I.push_back(eng.poly_new(n));
      eng.split(R, [&](std::size_t r, E& w) { interval_product(w, I[r].get(), H[j + r].get(), h, t, Mf); });
      typename E::Poly G = eng.poly_new(n);
      eng.poly_copy(P.get(), I[0].get());
      for (uint32_t r = 1; r < R; ++r) eng.poly_mulmod(P.get(), P.get(), I[r].get(), Mf);
      eng.poly_gcd(G.get(), f.get(), P.get());
      for (uint32_t r = 0; r < R; ++r) {
        const uint32_t jj = j + r;
        if (!settled) {
          if (G->deg > 0) {
            eng.poly_gcd(Q.get(), G.get(), I[r].get());
            if (Q->deg > 0) eng.poly_div_exact(G.get(), G.get(), Q.get());
          } else {
            eng.poly_set_constant(Q.get(), 1);
          }
          typename E::Poly Fj = eng.poly_clone(Q);
          take_factor(jj, Fj);
        }
        if (jj >= 2) progress_detail(sink, "[%d/%d] ", static_cast<int>(jj), ti);
      }
      j += R;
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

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

// I := the product of H - h_k over k < l, modulo f = M.g: the product of the
// interval of H.
template <FactorDomain E>
void interval_product(E& eng, typename E::Block* I, const typename E::Block* H, const std::vector<typename E::Poly>& h,
                      uint32_t l, const typename E::Modulus& M) {
  ArenaMark mark(eng.ws.arena);
  typename E::Block* Q = eng.scratch_block(M.g->deg);
  eng.poly_copy(I, eng.one());
  for (uint32_t k = 0; k < l; ++k) {
    eng.poly_sub(Q, H, h[k].get());
    eng.poly_mulmod(I, I, Q, M);
  }
}

// A gcd of two polynomials of degree n costs about this many products modulo
// f of degree n (kelbo_bench_arith, BM_Gcd against BM_ProductModulo: 33 to 52
// from degree 3000 to 30000, p = 3, 65521 and 2^31 - 1).
inline constexpr double ddf_gcd_cost = 40;

// A random polynomial's largest factor has about 0.62 of its degree, and the
// stage stops once what is left of f is settled: about this share of the
// intervals gets made.
inline constexpr double ddf_giant_share = 0.65;

// Below this degree the stage keeps square intervals (l = t); above it the
// cost model may lengthen them while it pays.
inline constexpr uint32_t ddf_plan_degree = 1000;

// The shape of the stage for a polynomial of degree n: l baby steps h_k =
// x^(p^k), k < l, and g intervals of l degrees, H_j = x^(p^(l j)), which
// cover 1 .. l g >= floor(n / 2). Longer intervals take more (cheap) baby
// steps and fewer giant steps and gcds. l runs from t = ceil(sqrt(floor(n /
// 2))) to 2t, where the stage holds no more polynomials than at t (l + 2g is
// at most 3t + 2).
struct DistinctDegreePlan {
  uint32_t baby = 1;
  uint32_t intervals = 1;
};

template <FactorDomain E>
DistinctDegreePlan distinct_degree_plan(const E& eng, uint32_t n, const typename E::Modulus& M) {
  const uint32_t half = n >> 1, t = ceil_sqrt(half);
  DistinctDegreePlan plan{t, t};
  if (n < ddf_plan_degree) return plan;
  // With threads the intervals' products and gcds go a round of `width` at a
  // time (the Frobenius costs count the threads a composition takes).
  const double width = eng.split_width() > 1 && n >= ddf_split_degree ? eng.split_width() : 1;
  double best = 0;
  for (uint32_t l = t; l <= 2 * t; ++l) {
    const uint32_t g = (half + l - 1) / l;
    // Each interval: a giant step (but the first), its product of l factors
    // and a gcd.
    const double giants = (g - 1) * eng.frobenius_cost(l, M, g - 1) + g * (ddf_gcd_cost + l) / width;
    const double cost = (l - 1) * eng.frobenius_cost(1, M, l - 1) + ddf_giant_share * giants;
    if (l == t || cost < best) {
      best = cost;
      plan = {l, g};
    }
  }
  return plan;
}

// The counters first + 1 .. total of a phase (those up to `first` are
// written with its first part), written as its work of `steps` parts gets
// done: the same counters whatever the stage's shape.
struct PhaseCounters {
  uint32_t first;
  uint32_t total;
  uint32_t steps;
  uint32_t written = first;
  // Writes the counters up to the share of `done` parts.
  void advance(const Progress& sink, uint64_t done) {
    if (total <= first) return;
    const uint64_t span = total - first;
    const uint64_t upto = first + (steps == 0 || done >= steps ? span : done * span / steps);
    while (written < upto) {
      ++written;
      progress_detail(sink, "[%d/%d] ", static_cast<int>(written), static_cast<int>(total));
    }
  }
};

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
  // A factor no interval catches has degree above n/2, so there is at most
  // one, the leftover. The counters count t baby steps and t intervals.
  const uint32_t t = ceil_sqrt(n >> 1);
  const int ti = static_cast<int>(t);
  typename E::Poly P = eng.poly_new(n), Q = eng.poly_new(n);
  const auto Mf = eng.modulus_build(f, 2 * n);
  const DistinctDegreePlan plan = distinct_degree_plan(eng, n, Mf);
  const uint32_t l = plan.baby, g = plan.intervals;

  progress_note(sink, "DD [1/5] computing h...\n");
  std::vector<typename E::Poly> h;
  h.reserve(l > 2 ? l : 2);
  h.push_back(eng.poly_new(1));
  eng.poly_copy(h[0].get(), eng.x());
  eng.poly_powmod(P.get(), eng.x(), eng.prime(), Mf);
  h.push_back(eng.poly_clone(P));
  progress_detail(sink, "[1/%d] [2/%d] ", ti, ti);
  PhaseCounters baby_counters{2, t, l > 2 ? l - 2 : 0};
  std::vector<typename E::Poly> H;
  H.reserve(g + 1);
  H.push_back(eng.poly_constant(0));
  {
    // h_i = h_(i-1)^p and H_1 = h_(l-1)^p: one step of the Frobenius map each.
    const auto step = eng.frobenius_prepare(h[1], 1, Mf, l - 1);
    for (uint32_t i = 2; i < l; ++i) {
      eng.frobenius_apply(P.get(), h[i - 1].get(), step, Mf);
      h.push_back(eng.poly_clone(P));
      baby_counters.advance(sink, i - 1);
    }
    baby_counters.advance(sink, baby_counters.steps);
    progress_detail(sink, "\n");

    progress_note(sink, "DD [2/5] computing H...\n");
    eng.frobenius_apply(P.get(), h[l - 1].get(), step, Mf);
    H.push_back(eng.poly_clone(P));
    progress_detail(sink, "[%d/%d] ", 1, ti);
  }
  PhaseCounters giant_counters{1, t, g - 1};

  // Giant steps, interval products and interval factors, one interval at a
  // time: I_j is the product of H_j - h_k over k, and F_j = gcd(f, I_j) is
  // divided out of f. Once what is left of f is shorter than two factors of
  // the next interval's degrees, it is 1 or a single irreducible factor, and
  // no further interval needs computing.
  std::vector<typename E::Poly> F;
  F.reserve(g + 1);
  for (uint32_t j = 0; j <= g; ++j) F.push_back(eng.poly_constant(1));
  bool settled = false;
  {
    // H_j = H_(j-1)^(p^l), made when first needed.
    std::optional<typename E::Frobenius> giant;
    auto giant_step = [&](uint32_t j) {
      if (!giant) giant.emplace(eng.frobenius_prepare(H[1], l, Mf, g - 1));
      eng.frobenius_apply(P.get(), H[j - 1].get(), *giant, Mf);
      H.push_back(eng.poly_clone(P));
    };
    // F_j := gcd(f, I_j), divided out of f; whether f is now settled.
    auto take_factor = [&](uint32_t j, typename E::Poly& Fj) {
      if (Fj->deg > 0) eng.poly_div_exact(f.get(), f.get(), Fj.get());
      F[j] = std::move(Fj);
      settled = f->deg < 2 * (uint64_t{l} * j + 1);
    };
    const bool rounds = eng.split_width() > 1 && n >= ddf_split_degree;
    for (uint32_t j = 1; j <= g;) {
      if (settled) {
        giant_counters.advance(sink, j - 1);
        ++j;
        continue;
      }
      if (!rounds) {
        if (j >= 2) giant_step(j);
        interval_product(eng, P.get(), H[j].get(), h, l, Mf);
        eng.poly_gcd(Q.get(), f.get(), P.get());
        typename E::Poly Fj = eng.poly_clone(Q);
        take_factor(j, Fj);
        giant_counters.advance(sink, j - 1);
        ++j;
        continue;
      }
      // A round: its giant steps, its interval products side by side, and
      // one gcd of f with their product, G, which holds every factor of f
      // that a gcd of the round finds; each F_j is then a gcd with what is
      // left of G, the same polynomial as a gcd with what is left of f.
      const uint32_t R = std::min<uint32_t>(eng.split_width(), g - j + 1);
      for (uint32_t r = 0; r < R; ++r)
        if (j + r >= 2 && H.size() <= j + r) giant_step(j + r);
      std::vector<typename E::Poly> I;
      I.reserve(R);
      for (uint32_t r = 0; r < R; ++r) I.push_back(eng.poly_new(n));
      eng.split(R, [&](std::size_t r, E& w) { interval_product(w, I[r].get(), H[j + r].get(), h, l, Mf); });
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
        giant_counters.advance(sink, jj - 1);
      }
      j += R;
    }
  }
  giant_counters.advance(sink, giant_counters.steps);
  progress_detail(sink, "\n");
  // A single factor left within the intervals is the whole factor of its own.
  if (settled && f->deg > 0 && f->deg <= uint64_t{l} * g) {
    F[(f->deg + l - 1) / l] = eng.poly_clone(f);
    eng.poly_set_constant(f.get(), 1);
  }
  progress_note(sink, "DD [3/5] computing I...\n");
  progress_note(sink, "DD [4/5] computing F...\n");

  progress_note(sink, "DD [5/5] computing results...\n");
  for (uint32_t j = 1; j <= g; ++j) {
    typename E::Poly& Fj = F[j];
    if (Fj->deg == 0) continue;
    // The factors of F_j have degrees in l (j - 1) + 1 .. l j; fewer than
    // twice the lowest make a single one.
    if (Fj->deg < 2 * (uint64_t{l} * (j - 1) + 1)) {
      out.push_back({Fj->deg, eng.poly_clone(Fj)});
      continue;
    }
    for (uint32_t k = l; k-- > 0 && Fj->deg > 0;) {
      eng.poly_sub(Q.get(), H[j].get(), h[k].get());
      eng.poly_gcd(P.get(), Fj.get(), Q.get());
      if (P->deg > 0) {
        eng.poly_div_exact(Fj.get(), Fj.get(), P.get());
        out.push_back({l * j - k, eng.poly_clone(P)});
      }
    }
  }
  if (f->deg > 0) out.push_back({f->deg, f});
}

}  // namespace kelbo

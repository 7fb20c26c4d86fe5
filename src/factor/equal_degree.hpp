// Equal-degree factorization: random splitting through the trace map.
#pragma once
#include <vector>

#include "factor/domain.hpp"
#include "factor/factor_list.hpp"
#include "factor/progress.hpp"

namespace kelbo {

// With threads to share the work, the two parts a split leaves are split
// further side by side once both have at least this degree (below it a part
// costs less than handing it over).
inline constexpr uint32_t edf_split_degree = 200;

// result := R + R^p + ... + R^(p^(k-1)) mod f, f = M.g, by doubling through
// powers of the Frobenius map. deg R < deg f, X1 = x^p mod f, k >= 1; result
// needs deg f + 1 slots.
template <FactorDomain E>
void frobenius_trace(E& eng, const typename E::Poly& R, const typename E::Poly& X1, const typename E::Modulus& M, uint32_t k,
                     typename E::Poly& result) {
  const uint32_t n = M.g->deg;
  typename E::Poly X = eng.poly_new(n), Y = eng.poly_new(n), S = eng.poly_new(n), T = eng.poly_new(n);
  eng.poly_copy(Y.get(), X1.get());
  eng.poly_copy(S.get(), R.get());
  uint32_t c = k & 1;
  if (c) {
    eng.poly_copy(result.get(), R.get());
    eng.poly_copy(X.get(), X1.get());
  } else {
    eng.poly_copy(result.get(), eng.zero());
    eng.poly_copy(X.get(), eng.x());
  }
  // S = R + ... + R^(p^(s - 1)) and Y = x^(p^s) for s = 2^j, and step raises to
  // the power p^s; result sums the first c terms and X = x^(p^c), c the bits
  // of k handled so far.
  uint32_t s = 1;
  auto step = eng.frobenius_prepare(Y, s, M, 3);
  for (uint32_t m = k >> 1; m != 0; m >>= 1) {
    eng.frobenius_apply(T.get(), S.get(), step, M);
    eng.poly_add(S.get(), S.get(), T.get());
    eng.frobenius_apply(Y.get(), Y.get(), step, M);
    s *= 2;
    if ((m >> 1) != 0 || (m & 1)) step = eng.frobenius_prepare(Y, s, M, 3);
    if (m & 1) {
      const auto to_c = eng.frobenius_prepare(X, c, M, 1);
      eng.frobenius_apply(T.get(), S.get(), to_c, M);
      eng.poly_add(result.get(), result.get(), T.get());
      eng.frobenius_apply(X.get(), X.get(), step, M);
      c += s;
    }
  }
}

// Appends the irreducible factors of g (monic, a product of distinct
// irreducibles of degree d) to out, dividing g in place as it splits.
template <FactorDomain E>
void equal_degree_split(E& eng, typename E::Poly& g, FactorListOf<typename E::Poly>& out, uint32_t d, const Progress& sink) {
  const uint32_t n = g->deg;
  if (n == d) {
    out.push_back({1, g});
    const std::size_t c = out.size();
    if (c % 500 == 0) progress_detail(sink, "[%d/%d] ", static_cast<int>(c), static_cast<int>(out.capacity()));
    return;
  }
  const uint32_t p = eng.prime();
  typename E::Poly R = eng.poly_new(n), G = eng.poly_new(n), D = eng.poly_new(n);
  const uint32_t e = (p - 1) / 2;
  typename E::Poly X1 = eng.poly_new(n);
  {
    const auto M = eng.modulus_build(g, 2 * n);
    // The trace of degree 1 is R itself; only longer traces need x^p.
    if (d > 1) eng.poly_powmod(X1.get(), eng.x(), p, M);
    for (;;) {
      if (d == 1) {
        // Roots: the trace of x + c is itself, and (x + c)^e costs squarings
        // only, its multiplications being shifts.
        eng.poly_linear(R.get(), eng.random_below(p));
      } else {
        eng.poly_random(R.get(), n);
      }
      frobenius_trace(eng, R, X1, M, d, G);
      if (p & 1) {
        eng.poly_powmod(G.get(), G.get(), e, M);
        eng.poly_sub(G.get(), G.get(), eng.one());
      }
      eng.poly_gcd(D.get(), G.get(), g.get());
      if ((p & 1) && (D->deg == 0 || D->deg == n)) {
        eng.poly_add(G.get(), G.get(), eng.one());
        eng.poly_add(G.get(), G.get(), eng.one());
        eng.poly_gcd(D.get(), G.get(), g.get());
      }
      if (D->deg > 0 && D->deg < n) break;
    }
  }
  eng.poly_div_exact(g.get(), g.get(), D.get());
  R.release();
  G.release();
  X1.release();
  if (eng.split_width() > 1 && D->deg >= edf_split_degree && g->deg >= edf_split_degree) {
    // Both parts at once. A part on another thread works on a copy in its
    // own workspace and hands its factors back as heap blocks, which move
    // here whole; the counters are written here as the factors arrive.
    typename E::Poly* parts[2] = {&D, &g};
    std::vector<typename E::Poly> found[2];
    eng.split(2, [&](std::size_t i, E& w) {
      FactorListOf<typename E::Poly> local;
      local.reserve((*parts[i])->deg / d);
      typename E::Poly mine = &w == &eng ? *parts[i] : w.poly_clone(*parts[i]);
      equal_degree_split(w, mine, local, d, Progress{});
      for (auto& e : local) found[i].push_back(w.poly_detach(e.poly));
    });
    for (auto& list : found) {
      for (auto& f : list) {
        out.push_back({1, std::move(f)});
        const std::size_t c = out.size();
        if (c % 500 == 0) progress_detail(sink, "[%d/%d] ", static_cast<int>(c), static_cast<int>(out.capacity()));
      }
    }
    return;
  }
  equal_degree_split(eng, D, out, d, sink);
  equal_degree_split(eng, g, out, d, sink);
}

// Splits g into its deg g / d irreducible factors of degree d, appended to out.
template <FactorDomain E>
void equal_degree_factor(E& eng, typename E::Poly& g, FactorListOf<typename E::Poly>& out, uint32_t d, const Progress& sink) {
  const uint32_t r = g->deg / d;
  progress_note(sink, "ED(%d of deg %d) entering.\n", static_cast<int>(r), static_cast<int>(d));
  if (r > 1) out.reserve(r);
  equal_degree_split(eng, g, out, d, sink);
  if (out.size() >= 500) progress_detail(sink, "\n");
}

}  // namespace kelbo

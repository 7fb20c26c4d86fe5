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

// "-vv" writes the count of factors found each time it reaches a multiple of
// this, and a newline after a stage that found at least this many.
inline constexpr std::size_t edf_counter_step = 500;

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
    eng.check_cancel();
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

// Words the stage holds beside the engine's workspace at degree D: the trial's
// R, G and X1 and the split-off factor D.
inline uint64_t equal_degree_words(uint32_t D) { return 4 * (uint64_t{D} + 3); }

// One random trial on g (monic, of degree n, a product of distinct
// irreducibles of degree d < n, M its modulus, X1 = x^p mod g when d > 1):
// D := gcd(g, T^e - 1) (or gcd(g, T^e + 1)) for the trace T of a random
// polynomial, e = (p - 1) / 2; over GF(2), gcd(g, T). True when D is a
// proper factor. R and G are scratch of g's degree.
template <FactorDomain E>
bool equal_degree_trial(E& eng, const typename E::Poly& g, const typename E::Modulus& M, const typename E::Poly& X1,
                        uint32_t d, typename E::Poly& R, typename E::Poly& G, typename E::Poly& D) {
  const uint32_t n = g->deg, p = eng.prime();
  if (d == 1) {
    // Roots: the trace of x + c is itself, and (x + c)^e costs squarings
    // only, its multiplications being shifts.
    eng.poly_linear(R.get(), eng.random_below(p));
  } else {
    eng.poly_random(R.get(), n);
  }
  frobenius_trace(eng, R, X1, M, d, G);
  if (p & 1) {
    eng.poly_powmod(G.get(), G.get(), (p - 1) / 2, M);
    eng.poly_sub(G.get(), G.get(), eng.one());
  }
  eng.poly_gcd(D.get(), G.get(), g.get());
  if ((p & 1) && (D->deg == 0 || D->deg == n)) {
    eng.poly_add(G.get(), G.get(), eng.one());
    eng.poly_add(G.get(), G.get(), eng.one());
    eng.poly_gcd(D.get(), G.get(), g.get());
  }
  return D->deg > 0 && D->deg < n;
}

// Where the factors of one equal-degree stage go: the list and, for the
// counters, how many the stage finds in all.
template <class Poly>
struct EqualDegreeOut {
  FactorListOf<Poly>& list;
  std::size_t total;
  // Appends an irreducible factor and counts it.
  void add(Poly f, const Progress& sink) {
    list.push_back({1, std::move(f)});
    const std::size_t c = list.size();
    progress_report(sink, "equal-degree", c, total);
    if (c % edf_counter_step == 0) progress_detail(sink, "[%d/%d] ", static_cast<int>(c), static_cast<int>(total));
  }
};

template <FactorDomain E>
void equal_degree_split(E& eng, typename E::Poly& g, EqualDegreeOut<typename E::Poly>& out, uint32_t d,
                        const Progress& sink);

// Both parts of a split at once. A part on another thread works on a copy in
// its own workspace and hands its factors back as heap blocks, which move
// here whole; the counters are written here as the factors arrive.
template <FactorDomain E>
void equal_degree_split_both(E& eng, typename E::Poly& a, typename E::Poly& b, EqualDegreeOut<typename E::Poly>& out,
                             uint32_t d, const Progress& sink) {
  using Poly = typename E::Poly;
  Poly* parts[2] = {&a, &b};
  std::vector<Poly> found[2];
  eng.split(2, [&](std::size_t i, E& w) {
    FactorListOf<Poly> local;
    local.reserve((*parts[i])->deg / d);
    EqualDegreeOut<Poly> here{local, local.capacity()};  // its counters are not written
    Poly mine = &w == &eng ? std::move(*parts[i]) : w.poly_clone(*parts[i]);
    equal_degree_split(w, mine, here, d, Progress{});
    for (auto& e : local) found[i].push_back(w.poly_detach(e.poly));
  });
  for (auto& list : found)
    for (auto& f : list) out.add(std::move(f), sink);
}

// Appends the irreducible factors of g (monic, a product of distinct
// irreducibles of degree d) to out, dividing g in place as it splits: random
// trials until one splits g, then each part the same way.
template <FactorDomain E>
void equal_degree_split(E& eng, typename E::Poly& g, EqualDegreeOut<typename E::Poly>& out, uint32_t d,
                        const Progress& sink) {
  const uint32_t n = g->deg;
  if (n == d) {
    out.add(g, sink);
    return;
  }
  KELBO_SOLE(g);
  typename E::Poly D = eng.poly_new(n);
  {
    typename E::Poly R = eng.poly_new(n), G = eng.poly_new(n), X1 = eng.poly_new(n);
    const auto M = eng.modulus_build(g, 2 * n);
    // The trace of degree 1 is R itself; only longer traces need x^p.
    if (d > 1) eng.poly_powmod(X1.get(), eng.x(), eng.prime(), M);
    while (!equal_degree_trial(eng, g, M, X1, d, R, G, D)) eng.check_cancel();
  }
  eng.poly_div_exact(g.get(), g.get(), D.get());
  if (eng.split_width() > 1 && D->deg >= edf_split_degree && g->deg >= edf_split_degree) {
    equal_degree_split_both(eng, D, g, out, d, sink);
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
  out.reserve(out.size() + r);
  EqualDegreeOut<typename E::Poly> counted{out, r};
  equal_degree_split(eng, g, counted, d, sink);
  if (out.size() >= edf_counter_step) progress_detail(sink, "\n");
}

}  // namespace kelbo

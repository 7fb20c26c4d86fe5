// Distinct-degree factorization by baby steps and giant steps over the
// Frobenius powers x^(p^i) mod f.
#pragma once
#include <algorithm>
#include <atomic>
#include <cmath>
#include <concepts>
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
// then one gcd of f with their product (below it a product modulo f costs
// less than handing it over).
inline constexpr uint32_t ddf_split_degree = 300;

// I := the product of H - h_k over k < l, modulo f = M.g: the product of the
// interval of H.
template <FactorDomain E>
void interval_product(E& eng, typename E::Block* I, const typename E::Block* H, const std::vector<typename E::Poly>& h,
                      uint32_t l, const typename E::Modulus& M) {
  ArenaMark mark(eng.scratch_arena());
  typename E::Block* Q = eng.scratch_block(M.g->deg);
  eng.poly_copy(I, eng.one());
  for (uint32_t k = 0; k < l; ++k) {
    if ((k & 15) == 0) eng.check_cancel();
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

// How many of g intervals' products the kept interval factors serve, about.
inline uint32_t ddf_intervals_made(uint32_t g) { return static_cast<uint32_t>(std::ceil(ddf_giant_share * g)); }

// Below this degree the stage keeps square intervals (l = t); above it the
// cost model may lengthen them while it pays.
inline constexpr uint32_t ddf_plan_degree = 1000;

// From this degree on, a round's interval products run beside the next
// round's giant steps, each on half the threads; below it the products take
// every thread and only the gcds go beside the giant steps. Dense inputs
// over GF(65521) on 8 threads, whole factorizations, halves against the
// gcds alone (farm-bench, 5 pairs): 0.90 of the time at degree 2 10^4, 0.85
// at 3 10^4. At 10^4 the pair was taken only with the parts' helper counts
// mixed up (the giant steps starved), so the crossover below 2 10^4 is not
// settled by measurement yet.
inline constexpr uint32_t ddf_pipeline_degree = 15000;

// Up to this degree a round's gcds (and from ddf_pipeline_degree its
// products) run beside the next round's giant steps; from it on, where the
// products' own transforms go to teams of the pool's threads, the rounds
// run one part after the other. Dense degree 10^5 over GF(65521) on 8
// threads, with the baby steps in batches as well: 1.56 times the time of
// rounds one part after the other (one pair, on a loaded machine).
inline constexpr uint32_t ddf_overlap_degree_max = 49000;

// Baby steps side by side, one whole composition on each thread
// (frobenius_batches), up to this degree of f: from about here a product's
// own transforms go to a team of the pool's threads, and whole compositions
// side by side lost to compositions spread over the threads (dense degree
// 10^5 over GF(65521) on 8 threads: 1.56 times the time with the rounds
// overlapped as well, one pair on a loaded machine; the baby steps alone
// 1.24 times with the giant steps in batches, one pair; 0.85 to 0.97 of the
// time at 10^4 to 3 10^4).
inline constexpr uint32_t ddf_baby_batch_degree_max = 49000;

// Giant steps in batches (distinct_degree_batched_rounds) up to this degree
// of f. They hold every interval's product at once, g <= t polynomials of n
// coefficients, which grows as n^1.5: dense degree 10^5 over GF(65521) on 8
// threads, 0.94 of the time of the giant steps spread over the threads
// (35.1 against 37.5 s, one pair), peak 418 MB against 365 MB. Not measured
// beyond.
inline constexpr uint32_t ddf_giant_batch_degree_max = uint32_t{1} << 17;

// Narrows the helpers a view's splits may take, for a scope in which no
// other thread reads them.
template <FactorDomain E>
struct HelpersWithin {
  E& v;
  const unsigned saved;
  HelpersWithin(E& e, unsigned most) : v(e), saved(e.helpers) { v.helpers = std::min(most, saved); }
  ~HelpersWithin() { v.helpers = saved; }
  HelpersWithin(const HelpersWithin&) = delete;
  HelpersWithin& operator=(const HelpersWithin&) = delete;
};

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

// What an interval product of l factors costs, in products modulo f, for
// about `uses` of them: one product a factor, or less where the engine keeps
// its factors in a form that pays.
template <FactorDomain E>
double interval_product_cost(const E& eng, uint32_t l, const typename E::Modulus& M, uint32_t uses) {
  if constexpr (requires { eng.interval_product_cost(l, M, uses); }) return eng.interval_product_cost(l, M, uses);
  else return l;
}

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
    const uint32_t uses = ddf_intervals_made(g);
    const double giants =
        (g - 1) * eng.frobenius_cost(l, M, g - 1) + g * (ddf_gcd_cost + interval_product_cost(eng, l, M, uses)) / width;
    const double cost = (l - 1) * eng.frobenius_cost(1, M, l - 1) + ddf_giant_share * giants;
    if (l == t || cost < best) {
      best = cost;
      plan = {l, g};
    }
  }
  return plan;
}

// Words the stage holds beside the engine's workspace at degree D: the baby
// steps, giant steps, interval factors and a round's interval products (at
// most t + 1 polynomials each, t = ceil_sqrt(D / 2)), and P and Q.
inline uint64_t distinct_degree_words(uint32_t D) {
  const uint64_t t = ceil_sqrt(D >> 1);
  return (4 * (t + 1) + 2) * (uint64_t{D} + 3);
}

// The counters first + 1 .. total of a phase (those up to `first` are
// written with its first part), written as its work of `steps` parts gets
// done: the same counters whatever the stage's shape. The report counts both
// phases of the stage together: `before` counters precede this phase's.
struct PhaseCounters {
  uint32_t first;
  uint32_t total;
  uint32_t steps;
  uint32_t before = 0;
  uint32_t written = first;
  // Writes the counters up to the share of `done` parts.
  void advance(const Progress& sink, uint64_t done) {
    if (total <= first) return;
    const uint64_t span = total - first;
    const uint64_t upto = first + (steps == 0 || done >= steps ? span : done * span / steps);
    if (written < upto) progress_report(sink, "distinct-degree", before + upto, 2 * uint64_t{total});
    while (written < upto) {
      ++written;
      progress_detail(sink, "[%d/%d] ", static_cast<int>(written), static_cast<int>(total));
    }
  }
};

// Engines that keep the factors H - h_k of the interval products between
// intervals (E::IntervalFactors, made once the baby steps are done: in the
// baby steps' place where the engine takes their blocks, the h_k then made
// again for the results where needed, or beside them) and those that
// multiply them in one by one.
template <class E>
concept KeepsIntervalFactors = requires(E& e, typename E::Block* d, const typename E::Block* a,
                                        std::vector<typename E::Poly>& h, const typename E::Modulus& M,
                                        const typename E::IntervalFactors& K, uint32_t u) {
  { e.interval_factors_prepare(h, u, M, u) } -> std::same_as<typename E::IntervalFactors>;
  e.interval_product_kept(d, a, K, M);
  { K.run } -> std::convertible_to<uint32_t>;
};

template <class E>
struct IntervalFactorsOf {
  struct type {};
};
template <KeepsIntervalFactors E>
struct IntervalFactorsOf<E> {
  using type = typename E::IntervalFactors;
};

// What the stage holds for f of degree n while it runs: the plan, the baby
// steps h_k = x^(p^k), k < l, the giant steps H_j = x^(p^(l j)) as they are
// made, the interval factors F_j = gcd(f, I_j) and two work polynomials.
template <FactorDomain E>
struct DistinctDegreeWork {
  using Poly = typename E::Poly;
  E& eng;
  Poly& f;  // divided as the intervals' factors come out
  const uint32_t n;
  const uint32_t t;  // the counters count t baby steps and t intervals
  const typename E::Modulus Mf;
  const DistinctDegreePlan plan;
  Poly P, Q;
  std::vector<Poly> h, H, F;
  std::optional<typename E::Frobenius> giant;  // x -> x^(p^l), made when first needed
  typename IntervalFactorsOf<E>::type kept;    // the interval products' factors, while the giant steps run
  PhaseCounters giant_counters{1, 0, 0};
  bool settled = false;  // what is left of f is 1 or a single irreducible factor

  DistinctDegreeWork(E& e, Poly& g)
      : eng(e),
        f(g),
        n(g->deg),
        t(ceil_sqrt(n >> 1)),
        Mf(e.modulus_build(g, 2 * n)),
        plan(distinct_degree_plan(e, n, Mf)),
        P(e.poly_new(n)),
        Q(e.poly_new(n)) {}
};

// What the pieces of one split know of each other's progress: a piece that
// finishes something announces it, and a piece that needs another's result
// waits until it is there, or until `stop` is set (once the rest is not
// needed, or a piece failed). The split hands out pieces in order, and a
// piece needs only pieces before it, which are under way already, so every
// wait ends.
struct PieceBoard {
  std::atomic<bool> stop{false};
  std::atomic<uint32_t> epoch{0};
  void announce() {
    epoch.fetch_add(1, std::memory_order_acq_rel);
    epoch.notify_all();
  }
  void halt() {
    stop.store(true, std::memory_order_release);
    announce();
  }
  // Whether ready() came to hold (false: stopped first).
  template <class Ready>
  bool wait_until(Ready&& ready) {
    for (;;) {
      const uint32_t e = epoch.load(std::memory_order_acquire);
      if (stop.load(std::memory_order_acquire)) return false;
      if (ready()) return true;
      epoch.wait(e, std::memory_order_acquire);
    }
  }
};

// part(k, v) for the k-th of n pieces on board b, as one split: a piece that
// throws stops the others before the split passes its exception on. Where
// the views check the board's stop as their `enough` (BoardStopsWork), a
// piece under way when the board stops ends there, and its Cancelled goes
// no further unless the caller cancelled too.
template <FactorDomain E, class Part>
void split_pieces(E& eng, PieceBoard& b, std::size_t n, Part&& part) {
  eng.split(n, [&](std::size_t k, E& v) {
    try {
      v.check_cancel();
      part(k, v);
    } catch (const Cancelled&) {
      const bool asked = v.cancel && v.cancel->load(std::memory_order_relaxed);
      if (!asked && b.stop.load(std::memory_order_acquire)) return;
      b.halt();
      throw;
    } catch (...) {
      b.halt();
      throw;
    }
  });
}

// For a scope of split_pieces on board b: the engine's views (those of the
// split's parts get it from the engine) take the board's stop as their
// `enough`, so work a piece has under way ends once the board stops, where
// the engine has that check. Set before the split, as HelpersWithin.
template <FactorDomain E>
struct BoardStopsWork {
  E& v;
  const std::atomic<bool>* saved = nullptr;
  BoardStopsWork(E& e, PieceBoard& b) : v(e) {
    if constexpr (requires { v.enough; }) {
      saved = v.enough;
      v.enough = &b.stop;
    }
  }
  ~BoardStopsWork() {
    if constexpr (requires { v.enough; }) v.enough = saved;
  }
  BoardStopsWork(const BoardStopsWork&) = delete;
  BoardStopsWork& operator=(const BoardStopsWork&) = delete;
};

// With threads, h_2 .. h_l (h_l = H_1): up to h_W, W the threads, one step
// after another, each step's composition spread over the threads; then
// h_(a+i) = h_i^(p^a) = h_i(h_a) for every i up to l - a, a = W, through
// one table of h_a, a whole composition on each thread (no joins between
// chunks), as pieces of one split that wait for h_i where it is one of them:
// W chains side by side, with no thread waiting for a whole batch to end.
// A batch h_(W+1) .. h_(2W) through a table of h_W before chains from h_(2W)
// cost one more table (serial) and a wait for the batch's slowest
// composition: without it the baby steps of dense inputs at degree 10^4
// take 0.92 of the time on 8 threads over GF(65521) (101 against 110 ms)
// and over GF(2^31 - 1) (171 against 185 ms), 0.94 and 0.95 on 4 threads,
// the same on 2; at 3 10^4 over GF(65521) on 8 threads the same time
// (medians of 4 to 8 interleaved runs on a quiet machine).
// Writes the counters of h_2 .. h_(l-1) in order, from the calling thread
// between its pieces as they are made.
template <FactorDomain E>
void distinct_degree_baby_batches(DistinctDegreeWork<E>& w, std::optional<typename E::Frobenius>& step,
                                  PhaseCounters& counters, const Progress& sink) {
  E& eng = w.eng;
  const uint32_t l = w.plan.baby, serial = std::min(l, eng.split_width());
  w.h.reserve(uint64_t{l} + 1);
  while (w.h.size() <= serial) {
    eng.check_cancel();
    const uint32_t i = static_cast<uint32_t>(w.h.size());
    eng.frobenius_apply(w.P.get(), w.h[i - 1].get(), *step, w.Mf);
    w.h.push_back(eng.poly_clone(w.P));
    if (i < l) counters.advance(sink, i - 1);
  }
  if (w.h.size() > l) return;
  eng.check_cancel();
  const uint32_t a = static_cast<uint32_t>(w.h.size()) - 1;
  step.reset();  // the table of h_a is the only one held
  const auto F = eng.frobenius_prepare_whole(w.h[a], a, w.Mf, l - a);
  for (uint32_t i = a + 1; i <= l; ++i) w.h.push_back(eng.poly_new(w.n));
  std::vector<std::atomic<bool>> made(uint64_t{l} + 1);
  for (uint32_t i = 0; i <= a; ++i) made[i].store(true, std::memory_order_relaxed);
  PieceBoard board;
  uint32_t counted = a;  // h_i with counters written, i <= counted (calling thread)
  auto write_counters = [&] {
    while (counted + 1 < l && made[counted + 1].load(std::memory_order_acquire))
      counters.advance(sink, ++counted - 1);
  };
  split_pieces(eng, board, l - a, [&](std::size_t k, E& v) {
    const uint32_t i = a + 1 + static_cast<uint32_t>(k);
    if (!board.wait_until([&] { return made[i - a].load(std::memory_order_acquire); })) return;
    v.frobenius_apply_here(w.h[i].get(), w.h[i - a].get(), F, w.Mf);
    made[i].store(true, std::memory_order_release);
    board.announce();
    if (&v == &eng) write_counters();
  });
  write_counters();
}

// Baby steps h_0 .. h_(l-1) and the first giant step H_1 = h_(l-1)^p, with
// their counters; H_0 stands in as a constant.
template <FactorDomain E>
void distinct_degree_baby_steps(DistinctDegreeWork<E>& w, const Progress& sink) {
  E& eng = w.eng;
  const uint32_t l = w.plan.baby;
  const int ti = static_cast<int>(w.t);
  progress_note(sink, "DD [1/5] computing h...\n");
  w.h.reserve(l > 2 ? l : 2);
  w.h.push_back(eng.poly_new(1));
  eng.poly_copy(w.h[0].get(), eng.x());
  eng.poly_powmod(w.P.get(), eng.x(), eng.prime(), w.Mf);
  w.h.push_back(eng.poly_clone(w.P));
  progress_detail(sink, "[1/%d] [2/%d] ", ti, ti);
  progress_report(sink, "distinct-degree", 2, 2 * uint64_t{w.t});
  PhaseCounters baby_counters{2, w.t, l > 2 ? l - 2 : 0};
  w.H.reserve(w.plan.intervals + 1);
  w.H.push_back(eng.poly_constant(0));
  // h_i = h_(i-1)^p and H_1 = h_(l-1)^p: one step of the Frobenius map each.
  std::optional<typename E::Frobenius> step;
  step.emplace(eng.frobenius_prepare(w.h[1], 1, w.Mf, l - 1));
  const bool batches = eng.frobenius_batches(*step, w.Mf) && w.n < ddf_baby_batch_degree_max;
  if (batches) {
    distinct_degree_baby_batches(w, step, baby_counters, sink);
  } else {
    for (uint32_t i = 2; i < l; ++i) {
      eng.check_cancel();
      eng.frobenius_apply(w.P.get(), w.h[i - 1].get(), *step, w.Mf);
      w.h.push_back(eng.poly_clone(w.P));
      baby_counters.advance(sink, i - 1);
    }
  }
  baby_counters.advance(sink, baby_counters.steps);
  progress_detail(sink, "\n");

  progress_note(sink, "DD [2/5] computing H...\n");
  if (batches) {  // the batches made h_l = H_1 as well
    w.H.push_back(std::move(w.h.back()));
    w.h.pop_back();
  } else {
    eng.frobenius_apply(w.P.get(), w.h[l - 1].get(), *step, w.Mf);
    w.H.push_back(eng.poly_clone(w.P));
  }
  progress_detail(sink, "[%d/%d] ", 1, ti);
  progress_report(sink, "distinct-degree", uint64_t{w.t} + 1, 2 * uint64_t{w.t});
}

// H_j = H_(j-1)^(p^l).
template <FactorDomain E>
void distinct_degree_giant_step(DistinctDegreeWork<E>& w, uint32_t j) {
  E& eng = w.eng;
  eng.check_cancel();
  if (!w.giant) w.giant.emplace(eng.frobenius_prepare(w.H[1], w.plan.baby, w.Mf, w.plan.intervals - 1));
  eng.frobenius_apply(w.P.get(), w.H[j - 1].get(), *w.giant, w.Mf);
  w.H.push_back(eng.poly_clone(w.P));
}

// F_j := Fj, divided out of f; whether f is now settled: shorter than two
// factors of the next interval's degrees.
template <FactorDomain E>
void distinct_degree_take(DistinctDegreeWork<E>& w, uint32_t j, typename E::Poly& Fj) {
  if (Fj->deg > 0) w.eng.poly_div_exact(w.f.get(), w.f.get(), Fj.get());
  w.F[j] = std::move(Fj);
  w.settled = w.f->deg < 2 * (uint64_t{w.plan.baby} * j + 1);
}

// On view v: I := the product of the interval of H, by the kept factors
// where the engine keeps them.
template <FactorDomain E>
void interval_product_of(DistinctDegreeWork<E>& w, E& v, typename E::Block* I, const typename E::Block* H) {
  if constexpr (KeepsIntervalFactors<E>) {
    if (w.kept.run > 0) {
      v.interval_product_kept(I, H, w.kept, w.Mf);
      return;
    }
  }
  interval_product(v, I, H, w.h, w.plan.baby, w.Mf);
}

// Interval j alone: its giant step, its product I_j and gcd(f, I_j).
template <FactorDomain E>
void distinct_degree_interval(DistinctDegreeWork<E>& w, uint32_t j) {
  E& eng = w.eng;
  if (j >= 2) distinct_degree_giant_step(w, j);
  interval_product_of(w, eng, w.P.get(), w.H[j].get());
  eng.poly_gcd(w.Q.get(), w.f.get(), w.P.get());
  typename E::Poly Fj = eng.poly_clone(w.Q);
  distinct_degree_take(w, j, Fj);
}

// H_j .. H_(j+R-1) that are not made yet, each after the one before: on view
// v into blocks the caller made (a part of a split makes no handle), or on
// the stage's engine.
template <FactorDomain E>
void distinct_degree_giants_into(DistinctDegreeWork<E>& w, E& v, uint32_t j, uint32_t R) {
  for (uint32_t jj = std::max<uint32_t>(j, 2); jj < j + R; ++jj) {
    v.check_cancel();
    v.frobenius_apply(w.H[jj].get(), w.H[jj - 1].get(), *w.giant, w.Mf);
  }
}

// The gcds of a round of R intervals from j on, on view v: G = gcd(f, P), P
// the product of the round's interval products I, holds every factor of f
// that a gcd of the round finds; each F_j is then a gcd with what is left of
// G, the same polynomial as a gcd with what is left of f. F_j goes into I[r]
// (taken[r] set) and is divided out of f; P, Q and G are the work blocks.
template <FactorDomain E>
void distinct_degree_round_gcds(DistinctDegreeWork<E>& w, E& v, uint32_t j, uint32_t R, typename E::Poly* I,
                                typename E::Block* G, char* taken) {
  v.poly_gcd(G, w.f.get(), w.P.get());
  for (uint32_t r = 0; r < R && !w.settled; ++r) {
    v.check_cancel();
    if (G->deg > 0) {
      v.poly_gcd(w.Q.get(), G, I[r].get());
      if (w.Q->deg > 0) v.poly_div_exact(G, G, w.Q.get());
    } else {
      v.poly_set_constant(w.Q.get(), 1);
    }
    if (w.Q->deg > 0) v.poly_div_exact(w.f.get(), w.f.get(), w.Q.get());
    v.poly_copy(I[r].get(), w.Q.get());
    taken[r] = 1;
    w.settled = w.f->deg < 2 * (uint64_t{w.plan.baby} * (j + r) + 1);
  }
}

// On view v, once the round's interval products I are made: P := their
// product modulo f, and the round's gcds into G.
template <FactorDomain E>
void distinct_degree_round_settle(DistinctDegreeWork<E>& w, E& v, uint32_t j, uint32_t R, typename E::Poly* I,
                                  typename E::Block* G, char* taken) {
  v.poly_copy(w.P.get(), I[0].get());
  for (uint32_t r = 1; r < R; ++r) v.poly_mulmod(w.P.get(), w.P.get(), I[r].get(), w.Mf);
  distinct_degree_round_gcds(w, v, j, R, I, G, taken);
}

// On view v: the round's interval products I side by side, P := their
// product modulo f, and the round's gcds into G.
template <FactorDomain E>
void distinct_degree_round_factors(DistinctDegreeWork<E>& w, E& v, uint32_t j, uint32_t R,
                                   std::vector<typename E::Poly>& I, typename E::Block* G, std::vector<char>& taken) {
  v.split(R, [&](std::size_t r, E& u) { interval_product_of(w, u, I[r].get(), w.H[j + r].get()); });
  distinct_degree_round_settle(w, v, j, R, I.data(), G, taken.data());
}

// A round of R intervals from j on: their giant steps (unless the round
// before made them), their interval products side by side, and the round's
// gcds. These run beside the next round's giant steps, which need only the
// giant steps before them (ddf_pipeline_degree says how the threads are
// shared; the giant steps' compositions and a round's products cost about
// the same). Giant steps made for a round that f turns
// out not to need are left unused. Writes the round's counters.
template <FactorDomain E>
void distinct_degree_round(DistinctDegreeWork<E>& w, uint32_t j, uint32_t R, const Progress& sink) {
  using Poly = typename E::Poly;
  E& eng = w.eng;
  for (uint32_t r = 0; r < R; ++r)
    if (j + r >= 2 && w.H.size() <= j + r) distinct_degree_giant_step(w, j + r);
  std::vector<Poly> I;
  I.reserve(R);
  for (uint32_t r = 0; r < R; ++r) I.push_back(eng.poly_new(w.n));
  Poly G = eng.poly_new(w.n);
  std::vector<char> taken(R, 0);
  const uint32_t g = w.plan.intervals, next = j + R, width = eng.split_width();
  const uint32_t next_R = next <= g ? std::min<uint32_t>(width, g - next + 1) : 0;
  if (next_R == 0 || w.H.size() != next || w.n >= ddf_overlap_degree_max) {
    distinct_degree_round_factors(w, eng, j, R, I, G.get(), taken);
  } else {
    if (!w.giant) w.giant.emplace(eng.frobenius_prepare(w.H[1], w.plan.baby, w.Mf, g - 1));
    for (uint32_t r = 0; r < next_R; ++r) w.H.push_back(eng.poly_new(w.n));
    // Below ddf_pipeline_degree only the gcds go beside the giant steps, on
    // one thread, and the products take every thread before them.
    const bool halves = w.n >= ddf_pipeline_degree && width >= 4;
    const unsigned giant_threads = halves ? width / 2 : width - 1;
    if (!halves)
      eng.split(R, [&](std::size_t r, E& v) {
        interval_product_of(w, v, I[r].get(), w.H[j + r].get());
      });
    // The helpers each part's splits may take, set before the split: its
    // parts read the count as they start.
    HelpersWithin<E> share(eng, std::max(1u, giant_threads - 1));
    eng.split(2, [&](std::size_t part, E& v) {
      if (part == 1) {
        distinct_degree_giants_into(w, v, next, next_R);
      } else if (halves) {
        distinct_degree_round_factors(w, v, j, R, I, G.get(), taken);
      } else {
        distinct_degree_round_settle(w, v, j, R, I.data(), G.get(), taken.data());
      }
    });
  }
  for (uint32_t r = 0; r < R; ++r) {
    if (taken[r]) w.F[j + r] = eng.poly_clone(I[r]);
    w.giant_counters.advance(sink, j + r - 1);
  }
}

// With threads, where whole compositions side by side pay
// (frobenius_batches, below ddf_giant_batch_degree_max): the giant steps in
// batches of a round's R. Since the
// Frobenius powers commute, H_(j+R) = H_j(H_R) mod f, so one table of H_R
// makes every round's giant steps from the round before, a whole
// composition on each thread; the first round's come one after another
// through the table of H_1. Then one split of pieces, taken in this order:
// for q = 1, 2, ..., round q - 2's gcds, round q's giant steps and round
// q - 1's interval products. A piece waits for what it needs, which comes
// earlier in that order and so is under way already; no thread waits for a
// whole time to end. The gcds (the only pieces that read or divide f) go in
// the order of the rounds; once f is settled the pieces still to start do
// nothing, and work made for rounds past that one is left unused. The
// calling thread writes each round's counters once its gcds are done,
// between its own pieces, and the rest after the split.
template <FactorDomain E>
void distinct_degree_batched_rounds(DistinctDegreeWork<E>& w, const Progress& sink) {
  using Poly = typename E::Poly;
  E& eng = w.eng;
  const uint32_t g = w.plan.intervals, l = w.plan.baby;
  const uint32_t R = std::min(eng.split_width(), g);
  const uint32_t rounds = (g + R - 1) / R;
  auto first = [&](uint32_t q) { return 1 + q * R; };
  auto size = [&](uint32_t q) { return std::min(R, g + 1 - first(q)); };
  for (uint32_t j = 2; j <= R; ++j) distinct_degree_giant_step(w, j);
  if (rounds == 1) {
    distinct_degree_round(w, 1, R, sink);
    return;
  }
  w.giant.reset();
  w.giant.emplace(eng.frobenius_prepare_whole(w.H[R], l * R, w.Mf, g - R));
  // Every interval's product at once: g <= t polynomials, within what
  // distinct_degree_words allows for them.
  std::vector<Poly> I;
  I.reserve(uint64_t{g} + 1);
  I.push_back(eng.poly_constant(1));
  for (uint32_t j = 1; j <= g; ++j) I.push_back(eng.poly_new(w.n));
  while (w.H.size() <= g) w.H.push_back(eng.poly_new(w.n));
  Poly G = eng.poly_new(w.n);
  std::vector<char> taken(uint64_t{g} + 1, 0);

  enum class Kind : uint8_t { gcds, giant, product };
  struct Piece {
    Kind kind;
    uint32_t at;  // the round of gcds, the interval of the others
  };
  std::vector<Piece> pieces;
  for (uint32_t q = 1; q <= rounds + 1; ++q) {
    if (q >= 2) pieces.push_back({Kind::gcds, q - 2});
    if (q < rounds)
      for (uint32_t j = first(q); j < first(q) + size(q); ++j) pieces.push_back({Kind::giant, j});
    if (q <= rounds)
      for (uint32_t j = first(q - 1); j < first(q - 1) + size(q - 1); ++j) pieces.push_back({Kind::product, j});
  }
  // What is done: giant steps and interval products by interval, and the
  // rounds whose gcds are done; the board stops once f is settled.
  std::vector<std::atomic<bool>> giant_made(uint64_t{g} + 1), product_made(uint64_t{g} + 1);
  for (uint32_t j = 1; j <= R; ++j) giant_made[j].store(true, std::memory_order_relaxed);
  std::atomic<uint32_t> rounds_settled{0};
  PieceBoard board;
  uint32_t counted = 0;  // rounds whose counters are written (calling thread)
  auto write_counters = [&] {
    const uint32_t upto = rounds_settled.load(std::memory_order_acquire);
    for (; counted < upto; ++counted)
      for (uint32_t j = first(counted); j < first(counted) + size(counted); ++j) w.giant_counters.advance(sink, j - 1);
  };
  // Once f is settled, giant steps and products under way for later rounds
  // are not needed: they stop at their next check rather than hold the
  // stage's end (up to a whole piece on every thread; dense degree 10^4 on 8
  // threads, 0.975 of the time over GF(65521), 0.97 over GF(2^31 - 1)).
  BoardStopsWork<E> stops(eng, board);
  split_pieces(eng, board, pieces.size(), [&](std::size_t k, E& v) {
    const Piece piece = pieces[k];
    if (piece.kind == Kind::gcds) {
      const uint32_t q = piece.at, j = first(q), r = size(q);
      if (!board.wait_until([&] {
            if (rounds_settled.load(std::memory_order_acquire) != q) return false;
            for (uint32_t i = j; i < j + r; ++i)
              if (!product_made[i].load(std::memory_order_acquire)) return false;
            return true;
          }))
        return;
      distinct_degree_round_settle(w, v, j, r, &I[j], G.get(), &taken[j]);
      rounds_settled.store(q + 1, std::memory_order_release);
      if (w.settled) board.halt();
      board.announce();
    } else if (piece.kind == Kind::giant) {
      const uint32_t j = piece.at;
      if (!board.wait_until([&] { return giant_made[j - R].load(std::memory_order_acquire); })) return;
      v.frobenius_apply_here(w.H[j].get(), w.H[j - R].get(), *w.giant, w.Mf);
      giant_made[j].store(true, std::memory_order_release);
      board.announce();
    } else {
      const uint32_t j = piece.at;
      if (!board.wait_until([&] { return giant_made[j].load(std::memory_order_acquire); })) return;
      interval_product_of(w, v, I[j].get(), w.H[j].get());
      product_made[j].store(true, std::memory_order_release);
      board.announce();
    }
    if (&v == &eng) write_counters();
  });
  write_counters();
  for (uint32_t j = 1; j <= g; ++j)
    if (taken[j]) w.F[j] = std::move(I[j]);
}

// Giant steps, interval products and interval factors for j = 1 .. g: one
// interval at a time, or with threads a round at a time (in batches where
// whole compositions side by side pay, below ddf_giant_batch_degree_max). Once f is settled
// no further interval needs computing.
template <FactorDomain E>
void distinct_degree_giant_steps(DistinctDegreeWork<E>& w, const Progress& sink) {
  E& eng = w.eng;
  const uint32_t g = w.plan.intervals;
  w.giant_counters = PhaseCounters{1, w.t, g - 1, w.t};
  w.F.reserve(g + 1);
  for (uint32_t j = 0; j <= g; ++j) w.F.push_back(eng.poly_constant(1));
  // The kept factors serve about the share of the intervals the stage makes;
  // an engine may keep them in the baby steps' blocks.
  if constexpr (KeepsIntervalFactors<E>)
    w.kept = eng.interval_factors_prepare(w.h, w.plan.baby, w.Mf, ddf_intervals_made(g));
  const bool rounds = eng.split_width() > 1 && w.n >= ddf_split_degree;
  if (rounds && g >= 2) {
    w.giant.emplace(eng.frobenius_prepare(w.H[1], w.plan.baby, w.Mf, g - 1));
    if (eng.frobenius_batches(*w.giant, w.Mf) && w.n < ddf_giant_batch_degree_max) {
      distinct_degree_batched_rounds(w, sink);
      w.kept = {};
      w.giant_counters.advance(sink, w.giant_counters.steps);
      progress_detail(sink, "\n");
      return;
    }
  }
  for (uint32_t j = 1; j <= g;) {
    if (w.settled) {
      w.giant_counters.advance(sink, j - 1);
      ++j;
    } else if (!rounds) {
      distinct_degree_interval(w, j);
      w.giant_counters.advance(sink, j - 1);
      ++j;
    } else {
      const uint32_t R = std::min<uint32_t>(eng.split_width(), g - j + 1);
      distinct_degree_round(w, j, R, sink);
      j += R;
    }
  }
  w.kept = {};
  w.giant_counters.advance(sink, w.giant_counters.steps);
  progress_detail(sink, "\n");
}

// An interval factor this many times shorter than f splits by gcds with
// H_j - h_k reduced modulo it: h_k mod F_j comes from x by k p-th powers
// modulo F_j, cheaper than reducing each h_k of f's degree. Dense degree 10^4
// over GF(65521), one core, l = 139: F_1 and F_2 (degrees 76 and 429) took
// 0.057 s of 1.2 s split with the full H_j - h_k; the whole factorization is
// now 0.98 to 0.99 of the time (3 pairs side by side).
inline constexpr uint32_t ddf_results_chain_ratio = 16;

// Appends (d, the product of the factors of degree d) of F_j, a factor of
// f much shorter than f, as distinct_degree_results does: gcds of F_j with
// (H_j - h_k) mod F_j, the same polynomials as with H_j - h_k, for k from
// l - 1 down.
template <FactorDomain E>
void distinct_degree_split_small(DistinctDegreeWork<E>& w, uint32_t j, typename E::Poly& Fj,
                                 FactorListOf<typename E::Poly>& out) {
  using Poly = typename E::Poly;
  E& eng = w.eng;
  const uint32_t l = w.plan.baby, d = Fj->deg;
  const Poly G = eng.poly_clone(Fj);  // Fj shrinks as its factors come out
  const typename E::Modulus M = eng.modulus_build(G, std::max(w.n, 2 * d));
  // r[k] = h_k mod F_j = x^(p^k) mod F_j; R = H_j mod F_j. With threads
  // (from ddf_split_degree on, as the rounds) and the baby steps still held
  // (kept interval factors take their blocks) the chain goes in `parts`
  // runs side by side, each started by reducing its first h_k.
  std::vector<Poly> r;
  r.reserve(l);
  for (uint32_t k = 0; k < l; ++k) r.push_back(eng.poly_new(d));
  const bool held = w.h.size() == l;
  const uint32_t parts = held && w.n >= ddf_split_degree ? std::min(eng.split_width(), l) : 1;
  const uint32_t run = (l + parts - 1) / parts;
  eng.split(parts, [&](std::size_t c, E& v) {
    const uint32_t lo = static_cast<uint32_t>(c) * run, hi = std::min(l, lo + run);
    if (lo >= hi) return;
    v.poly_mulmod(r[lo].get(), lo == 0 ? v.x() : w.h[lo].get(), v.one(), M);
    for (uint32_t k = lo + 1; k < hi; ++k) {
      v.check_cancel();
      v.poly_powmod(r[k].get(), r[k - 1].get(), v.prime(), M);
    }
  });
  Poly R = eng.poly_new(d);
  eng.poly_mulmod(R.get(), w.H[j].get(), eng.one(), M);
  for (uint32_t k = l; k-- > 0 && Fj->deg > 0;) {
    eng.check_cancel();
    eng.poly_sub(w.Q.get(), R.get(), r[k].get());
    eng.poly_gcd(w.P.get(), Fj.get(), w.Q.get());
    if (w.P->deg > 0) {
      eng.poly_div_exact(Fj.get(), Fj.get(), w.P.get());
      out.push_back({l * j - k, eng.poly_clone(w.P)});
    }
  }
}

// The baby steps h_0 .. h_(l-1) again, where the kept interval factors took
// their blocks: the same steps as the first time, one after another.
template <FactorDomain E>
void distinct_degree_baby_steps_again(DistinctDegreeWork<E>& w) {
  E& eng = w.eng;
  const uint32_t l = w.plan.baby;
  if (w.h.size() == l) return;
  w.h.clear();
  w.h.reserve(l);
  w.h.push_back(eng.poly_new(1));
  eng.poly_copy(w.h[0].get(), eng.x());
  eng.poly_powmod(w.P.get(), eng.x(), eng.prime(), w.Mf);
  w.h.push_back(eng.poly_clone(w.P));
  const auto step = eng.frobenius_prepare(w.h[1], 1, w.Mf, l - 1);
  for (uint32_t i = 2; i < l; ++i) {
    eng.check_cancel();
    eng.frobenius_apply(w.P.get(), w.h[i - 1].get(), step, w.Mf);
    w.h.push_back(eng.poly_clone(w.P));
  }
}

// Appends (d, the product of the factors of degree d) for every interval
// factor F_j, splitting those that may hold several degrees by gcds with
// H_j - h_k, and the leftover of f last.
template <FactorDomain E>
void distinct_degree_results(DistinctDegreeWork<E>& w, FactorListOf<typename E::Poly>& out) {
  E& eng = w.eng;
  const uint32_t l = w.plan.baby, g = w.plan.intervals;
  // A single factor left within the intervals is the whole factor of its own.
  if (w.settled && w.f->deg > 0 && w.f->deg <= uint64_t{l} * g) {
    w.F[(w.f->deg + l - 1) / l] = eng.poly_clone(w.f);
    eng.poly_set_constant(w.f.get(), 1);
  }
  for (uint32_t j = 1; j <= g; ++j) {
    typename E::Poly& Fj = w.F[j];
    if (Fj->deg == 0) continue;
    // The factors of F_j have degrees in l (j - 1) + 1 .. l j; fewer than
    // twice the lowest make a single one.
    if (Fj->deg < 2 * (uint64_t{l} * (j - 1) + 1)) {
      out.push_back({Fj->deg, eng.poly_clone(Fj)});
      continue;
    }
    if (uint64_t{Fj->deg} * ddf_results_chain_ratio <= w.n) {
      distinct_degree_split_small(w, j, Fj, out);
      continue;
    }
    distinct_degree_baby_steps_again(w);
    for (uint32_t k = l; k-- > 0 && Fj->deg > 0;) {
      eng.check_cancel();
      eng.poly_sub(w.Q.get(), w.H[j].get(), w.h[k].get());
      eng.poly_gcd(w.P.get(), Fj.get(), w.Q.get());
      if (w.P->deg > 0) {
        eng.poly_div_exact(Fj.get(), Fj.get(), w.P.get());
        out.push_back({l * j - k, eng.poly_clone(w.P)});
      }
    }
  }
  if (w.f->deg > 0) out.push_back({w.f->deg, w.f});
}

// Appends (d, product of the irreducible factors of degree d) to out for every
// degree d of f's factors, ascending. f is monic and square-free; it is divided
// in place and ends as the leftover cofactor (or 1), which is appended last.
// A factor no interval catches has degree above n/2, so there is at most
// one, the leftover.
template <FactorDomain E>
void distinct_degree_factor(E& eng, typename E::Poly& f, FactorListOf<typename E::Poly>& out, const Progress& sink) {
  const uint32_t n = f->deg;
  progress_note(sink, "DD(%d) entering.\n", static_cast<int>(n));
  if (n <= 1) {
    out.push_back({1, f});
    return;
  }
  KELBO_SOLE(f);
  DistinctDegreeWork<E> w(eng, f);
  distinct_degree_baby_steps(w, sink);
  distinct_degree_giant_steps(w, sink);
  progress_note(sink, "DD [3/5] computing I...\n");
  progress_note(sink, "DD [4/5] computing F...\n");
  progress_note(sink, "DD [5/5] computing results...\n");
  distinct_degree_results(w, out);
}

}  // namespace kelbo

// Interval products prod (H - h_k), k < l, modulo f with fewer reductions.
// The factors go in runs of c consecutive k; a run's product is a monic
// polynomial in Y of degree c whose coefficients e_i (reduced modulo f) do
// not depend on H, so they are made once for every interval. An interval
// then takes the powers H^2 .. H^c (c products modulo f) and for each run
// the sum of e_i H^i, i < c, and H^c: c - 1 products left unreduced and
// added, one reduction, and one product modulo f into the interval's
// product. Factor by factor each of the l factors takes a product and a
// reduction, which costs two products more (the two of a Barrett remainder):
// about 3 l products against l + 5 l / c + 2.5 c, beside the runs'
// coefficients once (each run's product from its halves', the products of
// one coefficient added unreduced: about c / 2 products a coefficient).
#include <algorithm>
#include <cmath>

#include "gf2/gf2_engine.hpp"
#include "gf2/gf2_modulus.hpp"
#include "gf2/gf2_mul.hpp"
#include "gf2/gf2_poly.hpp"
#include "gf2/gf2_scratch.hpp"

namespace kelbo {

namespace {

// Moduli of this degree and more keep their interval factors in runs, where
// the cost model says it pays. Whole factorizations of dense inputs, one
// core, kept runs against factor by factor (kelbo_bench_gen_dense 2 D seed,
// 4 10^8 / D^2 inputs a file, three interleaved runs each): 1.00 to 1.04 of
// the time at D = 600 and 1000, 0.93 to 0.97 at 1500, 0.91 at 2000, 0.89 at
// 3000, 0.87 at 5000; 0.74 at 10^5 (one pair).
constexpr uint32_t gf2_interval_kept_degree = 1500;

// Runs hold at most this many factors (the powers of H an interval keeps in
// the arena).
constexpr uint32_t gf2_interval_run_max = 32;

}  // namespace

void Gf2Engine::product_words(uint64_t* z, const uint64_t* a, std::size_t na, const uint64_t* b, std::size_t nb) {
  if (product_splits(na, nb)) {
    product_split(z, a, na, b, nb);
    return;
  }
  ArenaMark mark(ws.arena);
  uint64_t* scratch = gf2_take(ws.arena, gf2_mul_scratch_words(na, nb));
  gf2_mul(z, a, na, b, nb, scratch, kernel);
}

void Gf2Engine::rem_words(uint64_t* z, const uint64_t* a, std::size_t na, const Modulus& M) {
  if (product_splits(M.core.rw, M.core.rw)) {
    rem_split(z, a, na, M);
    return;
  }
  ArenaMark mark(ws.arena);
  uint64_t* scratch = gf2_take(ws.arena, gf2_modulus_scratch_words(M.core.n));
  gf2_rem(z, a, na, M.core, scratch);
}

uint64_t Gf2Engine::product_rem_words(uint32_t D) {
  const uint64_t W = uint64_t{D} / 64 + 2;
  const uint64_t plain = std::max(gf2_arena_words(gf2_mul_scratch_words(W, W)), gf2_arena_words(gf2_modulus_scratch_words(D)));
  const uint64_t split = gf2_arena_words(W) + gf2_arena_words(2 * W + 1) + product_split_words(W + 1);
  return std::max(plain, split);
}

namespace {

// What run_product takes for d factors of W words: at each level of the
// halving the halves' rows, a sum and a product, beneath them the deeper
// of the halves' own levels or a product and a reduction.
uint64_t run_product_words(uint32_t d, uint64_t W, uint64_t product_rem) {
  if (d <= 1) return 0;
  const uint32_t d1 = d / 2, d2 = d - d1;
  const uint64_t own = gf2_arena_words(uint64_t{d1} * W) + gf2_arena_words(uint64_t{d2} * W) + 2 * gf2_arena_words(2 * W);
  return own + std::max({run_product_words(d1, W, product_rem), run_product_words(d2, W, product_rem), product_rem});
}

}  // namespace

uint64_t Gf2Engine::interval_kept_words(uint32_t D) {
  const uint64_t W = uint64_t{D} / 64 + 2;
  // An interval: the powers H .. H^c, the run's sum, a product, the
  // interval's product. A run: its coefficients (c rows) and what making
  // them takes, for every run length up to the longest.
  const uint64_t product = gf2_arena_words((gf2_interval_run_max + 1) * W) + 2 * gf2_arena_words(2 * W) +
                           gf2_arena_words(W) + product_rem_words(D);
  uint64_t runs = 0;
  for (uint32_t c = 2; c <= gf2_interval_run_max; ++c)
    runs = std::max(runs, gf2_arena_words(uint64_t{c} * W) + run_product_words(c, W, product_rem_words(D)));
  return std::max(product, runs);
}

namespace {

// Products and reductions (in products of reduced operands, a reduction
// costing two) that run_product takes for d factors.
double run_cost(uint32_t d) {
  if (d <= 1) return 0;
  const uint32_t d1 = d / 2, d2 = d - d1;
  return static_cast<double>(d1) * d2 + 2.0 * (d - 1) + run_cost(d1) + run_cost(d2);
}

}  // namespace

void Gf2Engine::run_product(uint64_t* e, const std::vector<Gf2Poly>& h, uint32_t k0, uint32_t d, const Modulus& M) {
  const std::size_t rw = M.core.rw;
  if (d == 1) {
    const std::size_t w = std::min(rw, std::size_t{h[k0]->deg} / 64 + 1);
    gf2_copy(e, gf2_words(h[k0].get()), w);
    gf2_zero(e + w, rw - w);
    return;
  }
  check_cancel();
  // The halves' products A (d1 factors) and B (d2), monic: e_i is the sum of
  // a_s b_t over s + t = i, with a_d1 = b_d2 = 1. The products a_s b_t
  // (s < d1, t < d2) of one i are added unreduced, with one reduction.
  const uint32_t d1 = d / 2, d2 = d - d1;
  ArenaMark mark(ws.arena);
  uint64_t* A = gf2_take(ws.arena, std::size_t{d1} * rw);
  uint64_t* B = gf2_take(ws.arena, std::size_t{d2} * rw);
  uint64_t* sum = gf2_take(ws.arena, 2 * rw);
  uint64_t* p = gf2_take(ws.arena, 2 * rw);
  run_product(A, h, k0, d1, M);
  run_product(B, h, k0 + d1, d2, M);
  for (uint32_t i = 0; i < d; ++i) {
    uint64_t* ei = e + std::size_t{i} * rw;
    const uint32_t s_lo = i + 1 > d2 ? i + 1 - d2 : 0, s_hi = std::min(i + 1, d1);  // s in [s_lo, s_hi)
    if (s_lo < s_hi) {
      gf2_zero(sum, 2 * rw);
      for (uint32_t s = s_lo; s < s_hi; ++s) {
        product_words(p, A + std::size_t{s} * rw, rw, B + std::size_t{i - s} * rw, rw);
        gf2_add_to(sum, p, 2 * rw);
      }
      rem_words(ei, sum, 2 * rw, M);
    } else {
      gf2_zero(ei, rw);
    }
    if (i >= d2) gf2_add_to(ei, A + std::size_t{i - d2} * rw, rw);  // a_(i-d2) b_d2
    if (i >= d1) gf2_add_to(ei, B + std::size_t{i - d1} * rw, rw);  // a_d1 b_(i-d1)
  }
}

Gf2IntervalFactors Gf2Engine::interval_factors_prepare(std::vector<Gf2Poly>& h, uint32_t l, const Modulus& M,
                                                       uint32_t uses) {
  Gf2IntervalFactors K;
  const uint32_t n = M.g->deg;
  if (n < gf2_interval_kept_degree || l < 2 || uses == 0 || h.size() != l) return K;
  // Products per interval (in products of reduced operands): 2.5 c for the
  // powers of H, l + 5 l / c for the runs; and the runs' coefficients once.
  const double L = l, U = uses;
  uint32_t c = 0;
  double best = 3 * L * U;  // factor by factor
  for (uint32_t run = 2; run <= std::min(l, gf2_interval_run_max); ++run) {
    const double cost = U * (2.5 * run + L + 5 * L / run) + L / run * run_cost(run);
    if (cost < best) {
      best = cost;
      c = run;
    }
  }
  if (c == 0) return K;
  const std::size_t rw = M.core.rw;
  // Each h_k's block gets a row of its run: blocks too short for rw words
  // (an h_k of low degree) are replaced first, here, on the calling thread.
  for (Gf2Poly& hk : h)
    if (block_capacity(hk.get()) < rw) {
      Gf2Poly wide = poly_new(n);
      poly_copy(wide.get(), hk.get());
      hk = std::move(wide);
    }
  split((l + c - 1) / c, [&](std::size_t q, Gf2Engine& v) {
    const uint32_t k0 = static_cast<uint32_t>(q) * c, cq = std::min(c, l - k0);
    ArenaMark mark(v.ws.arena);
    uint64_t* e = gf2_take(v.ws.arena, std::size_t{cq} * rw);
    v.run_product(e, h, k0, cq, M);  // reads the run's h_k, then its rows take their blocks
    for (uint32_t i = 0; i < cq; ++i) {
      Gf2Block* b = h[k0 + i].get();
      gf2_copy(gf2_words(b), e + std::size_t{i} * rw, rw);
      const int64_t d = gf2_degree(gf2_words(b), rw);
      b->deg = d < 0 ? 0 : static_cast<uint32_t>(d);
    }
  });
  K.run = c;
  K.l = l;
  K.rows = std::move(h);
  h.clear();
  return K;
}

void Gf2Engine::interval_product_kept(Gf2Block* I, const Gf2Block* H, const Gf2IntervalFactors& K,
                                      const Modulus& M) {
  const std::size_t rw = M.core.rw;
  const uint32_t c = K.run, l = K.l;
  ArenaMark mark(ws.arena);
  uint64_t* pw = gf2_take(ws.arena, (std::size_t{c} + 1) * rw);  // H^i at pw + i rw, 1 <= i <= c
  uint64_t* sum = gf2_take(ws.arena, 2 * rw);
  uint64_t* p = gf2_take(ws.arena, 2 * rw);
  uint64_t* acc = gf2_take(ws.arena, rw);
  auto power = [&](uint32_t i) { return pw + std::size_t{i} * rw; };
  const std::size_t hw = std::min(rw, std::size_t{H->deg} / 64 + 1);
  gf2_copy(power(1), gf2_words(H), hw);
  gf2_zero(power(1) + hw, rw - hw);
  for (uint32_t i = 2; i <= c; ++i) {
    if (i % 2 == 0) {
      gf2_sqr(p, power(i / 2), rw, kernel);
    } else {
      product_words(p, power(i - 1), rw, power(1), rw);
    }
    rem_words(power(i), p, 2 * rw, M);
  }
  for (uint32_t k0 = 0; k0 < l; k0 += c) {
    check_cancel();
    const uint32_t cq = std::min(c, l - k0);
    auto e = [&](uint32_t i) { return gf2_words(K.rows[k0 + i].get()); };
    for (std::size_t j = 0; j < rw; ++j) sum[j] = power(cq)[j] ^ e(0)[j];
    gf2_zero(sum + rw, rw);
    for (uint32_t i = 1; i < cq; ++i) {
      product_words(p, e(i), rw, power(i), rw);
      gf2_add_to(sum, p, 2 * rw);
    }
    if (k0 == 0) {
      rem_words(acc, sum, 2 * rw, M);
    } else {
      rem_words(sum, sum, 2 * rw, M);
      product_words(p, acc, rw, sum, rw);
      rem_words(acc, p, 2 * rw, M);
    }
  }
  set_words(I, acc, rw);
}

}  // namespace kelbo

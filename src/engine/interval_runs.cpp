// Interval products prod (H - h_k), k < l, modulo f with fewer transforms.
// The factors go in runs of c consecutive k; a run's product is a monic
// polynomial in Y of degree c whose coefficients e_i (reduced modulo f) do
// not depend on H, so they are made once for every interval. An interval
// then takes the powers H^2 .. H^c (c - 1 products modulo f) and the spectra
// of H .. H^(c - 1), and for each run the sum of e_i H^i: each e_i (i >= 1)
// transformed once and multiplied into the run's sum in the spectrum domain,
// one inverse transform, a reduction and a product modulo f into the
// interval's product. Factor by factor each of the l factors takes a product
// modulo f (about six transforms); by runs about 1 + 10 / c + 7 c / l.
//
// A sum of c - 1 products of reduced polynomials has coefficients up to (c -
// 1) n (p - 1)^2, more than one product's: the runs take a transform set of
// their own, with the primes that bound needs.
#include <algorithm>
#include <array>
#include <cmath>

#include "engine/arena_block.hpp"
#include "engine/engine.hpp"
#include "kernels/transform.hpp"

namespace kelbo {

namespace {

// Moduli of this degree and more keep their interval factors in runs, where
// the cost model says it pays. Whole factorizations of dense inputs, one
// core, runs from degree 100 or 500 on against main (kelbo_bench_gen_dense P
// D seed, 2 10^8 / D^2 inputs a file, three interleaved pairs each): over
// GF(65521) 1.00 of the time at D = 200, 0.99 at 350, 0.985 at 500, 0.945 at
// 700, 0.94 at 1000, 0.905 at 2000; over GF(2^31 - 1) 1.00 at 600, 0.945 at
// 1000.
constexpr uint32_t interval_runs_degree = 700;

// The relative cost of a transform with `primes` primes of a width: a wide
// prime does the work of about two narrow ones at 1.4 to 1.6 times the cost
// (transform_set.hpp).
double transform_units(TransformWidth width, uint32_t primes) {
  return width == TransformWidth::wide ? 1.5 + (primes - 1) : primes;
}

// Whether `primes` primes of the width are exact for coefficients up to
// (p - 1)^2 len.
bool primes_exact(uint32_t p, uint64_t len, TransformWidth width, uint32_t primes) {
  const unsigned __int128 pm = p - 1;
  const unsigned __int128 top = pm * pm * len;
  unsigned __int128 Q = 1;
  for (uint32_t j = 0; j < primes; ++j) Q *= transform_prime_of(width, j);
  return top < Q;
}

// The runs' set for sums of `terms` products of n coefficients each: the
// width and primes of least cost (wide only where the context's set is).
struct RunsSet {
  TransformWidth width = TransformWidth::narrow;
  uint32_t primes = 0;  // 0: no set is exact
  double units = 0;
};

RunsSet runs_set_for(uint32_t p, const TransformSet& base, uint32_t n, uint32_t terms) {
  RunsSet best;
  const uint64_t len = uint64_t{n} * (terms > 0 ? terms : 1);
  for (TransformWidth width : {TransformWidth::narrow, TransformWidth::wide}) {
    if (width == TransformWidth::wide && base.width != TransformWidth::wide) continue;
    // Three wide primes cost more than three narrow ones: a spectrum takes
    // at most 3 words a point (interval_runs_arena_words).
    const uint32_t most = width == TransformWidth::wide ? 2 : 3;
    for (uint32_t k = 1; k <= most; ++k) {
      if (!primes_exact(p, len, width, k)) continue;
      const double u = transform_units(width, k);
      if (best.primes == 0 || u < best.units) best = {width, k, u};
      break;
    }
  }
  return best;
}

// What making the coefficients of a run of d factors costs, in transforms of
// the runs' set (`reduce`: a reduction modulo f in those units).
double run_prepare_cost(uint32_t d, double reduce) {
  if (d <= 1) return 0;
  const uint32_t d1 = d / 2, d2 = d - d1;
  // The halves' spectra, d - 1 sums (an inverse, a reduction) and their
  // pointwise products.
  return d + (d - 1) * (1 + reduce) + 0.2 * d1 * d2 + run_prepare_cost(d1, reduce) + run_prepare_cost(d2, reduce);
}

// Row r of K into b (n slots), and back.
void row_load(const IntervalRuns& K, uint32_t r, PolyBlock* b) {
  const uint32_t d = K.degrees[r];
  const uint64_t at = uint64_t{r} * K.n;
  uint32_t* z = b->coeffs();
  if (!K.rows16.empty()) {
    for (uint32_t i = 0; i <= d; ++i) z[i] = K.rows16[at + i];
  } else {
    for (uint32_t i = 0; i <= d; ++i) z[i] = K.rows32[at + i];
  }
  b->deg = d;
}

void row_store(IntervalRuns& K, uint32_t r, const PolyBlock* b) {
  const uint32_t d = b->deg;
  const uint64_t at = uint64_t{r} * K.n;
  const uint32_t* a = b->coeffs();
  if (!K.rows16.empty()) {
    for (uint32_t i = 0; i <= d; ++i) K.rows16[at + i] = static_cast<uint16_t>(a[i]);
  } else {
    for (uint32_t i = 0; i <= d; ++i) K.rows32[at + i] = a[i];
  }
  K.degrees[r] = d;
}

// The transform length of a run's sum at degree D, up to the longest
// transform (longer sums go factor by factor).
uint64_t longest_sum_length(uint32_t D) {
  return transform_length(std::min<uint64_t>(2 * uint64_t{D} - 1, transform_max_length));
}

}  // namespace

uint64_t Engine::interval_runs_arena_words(uint32_t D, uint64_t mulmod_words) {
  if (D < interval_runs_degree) return 0;
  const uint64_t n = D, N = longest_sum_length(D);
  const uint64_t spectrum = arena_words(3 * N);
  const uint64_t row = arena_block_words(n), sum = arena_block_words(2 * n - 1);
  // An interval: the powers H^2 .. H^c, the spectra of H .. H^(c - 1), a
  // run's sum of products and its spectrum, a work spectrum, the run's value.
  // The wrapped tops: those of H .. H^(c - 1), of a row, their sum and a
  // term, and a term's scratch (e <= N / 8).
  const uint64_t e = N / 8;
  const uint64_t wrapped = arena_words((interval_run_max - 1) * e) + 3 * arena_words(e) +
                           arena_words(transform_wrapped_top_words(e));
  const uint64_t product =
      (interval_run_max - 1) * row + (interval_run_max + 1) * spectrum + sum + 2 * row + wrapped + mulmod_words;
  // A run of d factors: at each level of the halving the halves' rows,
  // beneath them the deeper of the halves' own levels or their spectra, a
  // sum's spectrum and the sum, and a reduction.
  std::array<uint64_t, interval_run_max + 1> level{};
  for (uint32_t d = 2; d <= interval_run_max; ++d) {
    const uint32_t d1 = d / 2, d2 = d - d1;
    level[d] = d * row + std::max({level[d1], level[d2], (d + 1) * spectrum + sum + mulmod_words});
  }
  // A coefficient of the run on its way into the rows.
  return std::max(product, row + *std::max_element(level.begin(), level.end()));
}

uint64_t Engine::interval_runs_words(uint32_t p, uint32_t D) {
  if (D < interval_runs_degree) return 0;
  const uint64_t t = ceil_sqrt(D >> 1), rows = 2 * (t + 1);
  const uint64_t N = longest_sum_length(D);
  const uint64_t row = p < 65536 ? (uint64_t{D} + 1) / 2 : D;
  return rows * (row + 1) + transform_set_words(N, 2, TransformWidth::wide);
}

void Engine::run_coefficients(PolyBlock* const* e, const std::vector<Polynomial>& h, uint32_t k0, uint32_t d,
                              const Modulus& M, const IntervalRuns& K, IntervalRuns* keep) {
  // Where the coefficients go into keep's rows, each passes through e[0].
  auto out = [&](uint32_t i) { return keep ? e[0] : e[i]; };
  auto done = [&](uint32_t i) {
    if (keep) row_store(*keep, k0 + i, e[0]);
  };
  if (d == 1) {
    poly_sub(out(0), zero(), h[k0].get());
    done(0);
    return;
  }
  check_cancel();
  // The halves' products A (d1 factors) and B (d2), monic: e_i is the sum of
  // a_s b_t over s + t = i, with a_d1 = b_d2 = 1. The products a_s b_t
  // (s < d1, t < d2) of one i are summed in the spectrum domain, with one
  // inverse transform and one reduction.
  const uint32_t n = M.g->deg, d1 = d / 2, d2 = d - d1, k = K.primes;
  const uint64_t N = K.N, S = transform_spectrum_words(K.set, k, N);
  ArenaMark mark(ws.arena);
  PolyBlock* rows[interval_run_max];
  for (uint32_t i = 0; i < d; ++i) rows[i] = arena_block(ws.arena, n);
  PolyBlock* const* A = rows;
  PolyBlock* const* B = rows + d1;
  run_coefficients(A, h, k0, d1, M, K);
  run_coefficients(B, h, k0 + d1, d2, M, K);
  uint32_t* spectra = arena_take(ws.arena, static_cast<std::size_t>(d * arena_words(S)));
  auto spectrum = [&](uint32_t i) { return spectra + i * arena_words(S); };
  for (uint32_t i = 0; i < d; ++i) transform_forward(K.set, k, N, spectrum(i), rows[i]->coeffs(), rows[i]->deg + 1);
  uint32_t* acc = arena_take(ws.arena, static_cast<std::size_t>(S));
  PolyBlock* sum = arena_block(ws.arena, 2 * n - 1);
  for (uint32_t i = 0; i < d; ++i) {
    const uint32_t s_lo = i + 1 > d2 ? i + 1 - d2 : 0, s_hi = std::min(i + 1, d1);  // s in [s_lo, s_hi)
    if (s_lo < s_hi) {
      for (uint32_t s = s_lo; s < s_hi; ++s) {
        if (s == s_lo) transform_pointwise(K.set, k, N, acc, spectrum(s), spectrum(d1 + i - s));
        else transform_pointwise_add(K.set, k, N, acc, spectrum(s), spectrum(d1 + i - s));
      }
      transform_inverse(K.set, k, N, acc, sum->coeffs(), 0, 2 * uint64_t{n} - 1);
      sum->deg = 2 * n - 2;
      poly_trim(sum);
    } else {
      poly_set_constant(sum, 0);
    }
    if (i >= d2) poly_add(sum, sum, A[i - d2]);  // a_(i-d2) b_d2
    if (i >= d1) poly_add(sum, sum, B[i - d1]);  // a_d1 b_(i-d1)
    poly_rem_pre(out(i), sum, M);
    done(i);
  }
}

Engine::RunsChoice Engine::interval_runs_choice(uint32_t l, const Modulus& M, uint32_t uses) const {
  const uint32_t n = M.g->deg;
  // Per interval, in transforms of the context's set at this length (a
  // product modulo f about six, a reduction four): factor by factor l
  // products modulo f; by runs of c the powers of H, the spectra of H ..
  // H^(c - 1) and of every e_i, and per run an inverse transform, a
  // reduction and a product modulo f; and the runs' coefficients once.
  const double product = 6, reduce = 4;
  RunsChoice best{0, static_cast<double>(l)};
  const TransformSet& base = ctx.tables.set;
  if (!interval_runs || n < interval_runs_degree || n > max_degree || l < 2 || uses == 0 || base.max_len == 0)
    return best;
  if (transform_length(2 * uint64_t{n} - 1) == 0) return best;  // sums longer than any transform
  const double own = transform_units(base.width, transform_primes_for(base, n));
  const double L = l, U = uses;
  for (uint32_t run = 2; run <= std::min(l, interval_run_max); ++run) {
    const RunsSet rs = runs_set_for(field.p, base, n, run - 1);
    if (rs.primes == 0) continue;
    const double rho = rs.units / own, runs = std::ceil(L / run);
    const double per_interval =
        (run - 1) * (product + rho) + runs * (rho + reduce + product) + (L - runs) * rho * 1.2 - product;
    const double once = runs * rho * run_prepare_cost(run, reduce / rho);
    const double cost = (per_interval + once / U) / product;
    if (cost < best.cost) best = {run, cost};
  }
  return best;
}

double Engine::interval_product_cost(uint32_t l, const Modulus& M, uint32_t uses) const {
  return interval_runs_choice(l, M, uses).cost;
}

IntervalRuns Engine::interval_factors_prepare(std::vector<Polynomial>& h, uint32_t l, const Modulus& M,
                                              uint32_t uses) {
  if (h.size() != l) return {};
  const uint32_t c = interval_runs_choice(l, M, uses).run;
  if (c == 0) return {};
  return interval_runs_build(h, l, M, c);
}

IntervalRuns Engine::interval_runs_build(const std::vector<Polynomial>& h, uint32_t l, const Modulus& M, uint32_t c) {
  IntervalRuns K;
  const uint32_t n = M.g->deg;
  const RunsSet rs = runs_set_for(field.p, ctx.tables.set, n, c - 1);
  K.run = c;
  K.l = l;
  K.N = transform_length(2 * uint64_t{n} - 1);
  K.Nw = transform_product_length(n, n);
  K.primes = rs.primes;
  K.storage.resize(static_cast<std::size_t>(transform_set_words(K.N, rs.primes, rs.width)));
  transform_set_build(K.set, field.p, K.N, K.storage.data(), rs.primes, rs.width);
  K.set.form = ctx.tables.set.form;
  K.n = n;
  if (field.p < 65536) K.rows16.resize(uint64_t{l} * n);
  else K.rows32.resize(uint64_t{l} * n);
  K.degrees.resize(l);
  split((l + c - 1) / c, [&](std::size_t q, Engine& v) {
    const uint32_t k0 = static_cast<uint32_t>(q) * c, cq = std::min(c, l - k0);
    ArenaMark mark(v.ws.arena);
    PolyBlock* e[1] = {arena_block(v.ws.arena, n)};
    v.run_coefficients(e, h, k0, cq, M, K, &K);
  });
  return K;
}

void Engine::interval_product_kept(PolyBlock* I, const PolyBlock* H, const IntervalRuns& K, const Modulus& M) {
  const uint32_t n = M.g->deg, c = K.run, l = K.l, k = K.primes, p = field.p;
  const uint64_t N = K.Nw, S = arena_words(transform_spectrum_words(K.set, k, N));
  // A run's sum has 2n - 1 coefficients; the e from N on wrap onto the low
  // ones and come apart from the tops of its products.
  const uint64_t len = 2 * uint64_t{n} - 1, e = len > N ? len - N : 0;
  ArenaMark mark(ws.arena);
  // H^i at power[i], 1 <= i <= c; the spectrum of H^i at spectra + (i - 1) S,
  // its top e coefficients at tops + (i - 1) e, i < c.
  const PolyBlock* power[interval_run_max + 1] = {};
  power[1] = H;
  for (uint32_t i = 2; i <= c; ++i) {
    check_cancel();
    PolyBlock* b = arena_block(ws.arena, n);
    if (i % 2 == 0) poly_mulmod(b, power[i / 2], power[i / 2], M);
    else poly_mulmod(b, power[i - 1], H, M);
    power[i] = b;
  }
  uint32_t* spectra = arena_take(ws.arena, static_cast<std::size_t>((c - 1) * S));
  for (uint32_t i = 1; i < c; ++i)
    transform_forward(K.set, k, N, spectra + (i - 1) * S, power[i]->coeffs(), power[i]->deg + 1);
  uint32_t* acc = arena_take(ws.arena, static_cast<std::size_t>(S));
  uint32_t* work = arena_take(ws.arena, static_cast<std::size_t>(S));
  PolyBlock* sum = arena_block(ws.arena, 2 * n - 1);
  PolyBlock* value = arena_block(ws.arena, n);
  PolyBlock* row = arena_block(ws.arena, n);
  uint32_t *tops = nullptr, *row_top = nullptr, *top = nullptr, *term = nullptr, *scratch = nullptr;
  // The top e of the n coefficients of a (zero above its degree).
  auto top_of = [&](uint32_t* z, const PolyBlock* a) {
    for (uint64_t s = 0; s < e; ++s) {
      const uint64_t i = n - e + s;
      z[s] = i <= a->deg ? (*a)[i] : 0;
    }
  };
  if (e > 0) {
    tops = arena_take(ws.arena, static_cast<std::size_t>((c - 1) * e));
    for (uint32_t i = 1; i < c; ++i) top_of(tops + (i - 1) * e, power[i]);
    row_top = arena_take(ws.arena, static_cast<std::size_t>(e));
    top = arena_take(ws.arena, static_cast<std::size_t>(e));
    term = arena_take(ws.arena, static_cast<std::size_t>(e));
    scratch = arena_take(ws.arena, static_cast<std::size_t>(transform_wrapped_top_words(e)));
  }
  for (uint32_t k0 = 0; k0 < l; k0 += c) {
    check_cancel();
    const uint32_t cq = std::min(c, l - k0);
    if (cq == 1) {
      poly_set_constant(sum, 0);
    } else {
      if (e > 0)
        for (uint64_t s = 0; s < e; ++s) top[s] = 0;
      for (uint32_t i = 1; i < cq; ++i) {
        row_load(K, k0 + i, row);
        transform_product_add(K.set, k, N, acc, spectra + (i - 1) * S, row->coeffs(), row->deg + 1, work, i > 1);
        if (e > 0) {
          top_of(row_top, row);
          transform_wrapped_top(term, row_top, tops + (i - 1) * e, e, ctx.tables.set, scratch, nullptr);
          for (uint64_t s = 0; s < e; ++s) top[s] = field_add(field, top[s], term[s]);
        }
      }
      uint32_t* z = sum->coeffs();
      transform_inverse(K.set, k, N, acc, z, 0, len < N ? len : N);
      for (uint64_t s = 0; s < e; ++s) {
        z[N + s] = top[s];
        z[s] = z[s] >= top[s] ? z[s] - top[s] : z[s] + p - top[s];
      }
      sum->deg = 2 * n - 2;
      poly_trim(sum);
    }
    row_load(K, k0, row);
    poly_add(sum, sum, row);
    poly_add(sum, sum, power[cq]);
    poly_rem_pre(value, sum, M);
    if (k0 == 0) poly_copy(I, value);
    else poly_mulmod(I, I, value, M);
  }
}

}  // namespace kelbo

// Modular composition g(h) mod f: the powers h^0 .. h^(m-1) mod f form a
// table, the groups of m coefficients of g combine its rows (one matrix
// product), and Horner's rule in h^m puts the groups together.
//
// With threads the table's rows come from T chains, chain c making h^c,
// h^(c+T), ... by products with h^T, after h^1 .. h^T by doubling; and the groups of g are cut into chunks,
// each summed by Horner's rule on its own thread and moved to its place,
// chunk c's sum times h^(m L c), L the chunk's groups, on the same thread;
// the sums then add up.
#include <algorithm>
#include <vector>

#include "engine/arena_block.hpp"
#include "engine/engine.hpp"
#include "engine/frobenius.hpp"
#include "kernels/comp_combine.hpp"

namespace kelbo {

namespace detail {

namespace {

// Row j of the table := a, zero-padded.
template <class Word>
void set_row(Word* rows, uint32_t m, uint32_t n, uint32_t j, const PolyBlock* a) {
  comp_table_put_row(rows, m, n, j, a->coeffs(), a->deg + 1);
}

// Row j of the table rows (m rows of n = deg f columns, comp_combine.hpp) :=
// h^j mod f for j < m; hm := h^m mod f. deg h < n; hm has room for n slots.
template <class Word>
void comp_powers(Engine& E, Word* rows, PolyBlock* hm, const PolyBlock* h, const Modulus& M, uint32_t m) {
  const uint32_t n = M.g->deg;
  const uint32_t T = std::min(E.split_width(), m);
  if (T < 2 || n < comp_split_degree) {
    poly_set_constant(hm, 1);
    for (uint32_t j = 0; j < m; ++j) {
      set_row(rows, m, n, j, hm);
      E.poly_mulmod(hm, hm, h, M);
    }
    return;
  }
  // h^0 .. h^T by doubling, then T chains that step by h^T. Doubling: with
  // h^0 .. h^k in the rows, h^(k+i) = h^k h^i for 1 <= i <= min(k, T - k) are
  // independent products, one level of parts; log2 T levels rather than T
  // products one after another.
  ArenaMark mark(E.ws.arena);
  PolyBlock* start = arena_block(E.ws.arena, n);  // h^T, which may be past the rows
  PolyBlock* one = arena_block(E.ws.arena, 1);
  poly_set_constant(one, 1);
  set_row(rows, m, n, 0, one);
  set_row(rows, m, n, 1, h);
  for (uint32_t k = 1; k < T; k *= 2) {
    const uint32_t count = std::min(k, T - k);
    E.split(count, [&](std::size_t part, Engine& W) {
      const uint32_t i = static_cast<uint32_t>(part) + 1;
      ArenaMark scope(W.ws.arena);
      PolyBlock* a = arena_block(W.ws.arena, n);
      PolyBlock* b = arena_block(W.ws.arena, n);
      comp_table_get_row(a->coeffs(), rows, m, n, k);
      a->deg = n - 1;
      poly_trim(a);
      comp_table_get_row(b->coeffs(), rows, m, n, i);
      b->deg = n - 1;
      poly_trim(b);
      W.poly_mulmod(a, a, b, M);
      if (k + i < m) set_row(rows, m, n, k + i, a);
      if (k + i == T) poly_copy(start, a);
    });
  }
  const KeptFactor leap = E.factor_keep(start, n);  // h^T
  const uint32_t last = m % T;  // the chain that ends at h^m
  E.split(T, [&](std::size_t c, Engine& W) {
    ArenaMark part(W.ws.arena);
    PolyBlock* cur = arena_block(W.ws.arena, n);
    comp_table_get_row(cur->coeffs(), rows, m, n, static_cast<uint32_t>(c));
    cur->deg = n - 1;
    poly_trim(cur);
    for (uint64_t j = c + T;; j += T) {
      W.poly_mulmod_kept(cur, cur, leap, M);
      if (j >= m) break;
      set_row(rows, m, n, static_cast<uint32_t>(j), cur);
    }
    if (c == last) poly_copy(hm, cur);
  });
}

// The sum over the groups lo <= i < hi of g of (group i combined with the
// table's rows) times hm^(i - lo), by Horner's rule from the top group down;
// into acc (room for n slots). The groups are combined a batch at a time
// (comp_batch_groups), so the table is read once per batch; the top group of
// g, short when m does not divide deg g + 1, is combined over its own
// coefficients.
template <class Word>
void evaluate_range(Engine& E, PolyBlock* acc, const PolyBlock* g, uint32_t dg, const Word* rows, uint32_t m,
                    uint32_t lo, uint32_t hi, const KeptFactor& kept, const Modulus& M) {
  const uint32_t n = M.g->deg;
  const uint64_t padded = comp_padded(n);
  const uint32_t batch = comp_batch_groups(n);
  ArenaMark mark(E.ws.arena);
  uint32_t* C = arena_take(E.ws.arena, static_cast<std::size_t>(batch * padded));
  const uint32_t* gc = g->coeffs();
  bool first = true;
  for (uint32_t top = hi; top > lo;) {
    E.check_cancel();
    const uint32_t rows_now = top - lo < batch ? top - lo : batch;
    const uint32_t low = top - rows_now;
    uint32_t full = rows_now;
    if (uint64_t{top} * m > uint64_t{dg} + 1) {  // group top - 1 runs past g
      const uint64_t start = static_cast<uint64_t>(top - 1) * m;
      comp_combine(E.field, E.kernels, C + (rows_now - 1) * padded, gc + start, 1, static_cast<uint32_t>(dg + 1 - start),
                   rows, m, n);
      --full;
    }
    if (full) comp_combine(E.field, E.kernels, C, gc + static_cast<uint64_t>(low) * m, full, m, rows, m, n);
    for (uint32_t r = rows_now; r-- > 0;) {
      const uint32_t* c = C + r * padded;
      uint32_t* a = acc->coeffs();
      if (first) {
        for (uint32_t i = 0; i < n; ++i) a[i] = c[i];
        first = false;
      } else {
        E.check_cancel();
        E.poly_mulmod_kept(acc, acc, kept, M);
        for (uint32_t i = acc->deg + 1; i < n; ++i) a[i] = 0;
        for (uint32_t i = 0; i < n; ++i) a[i] = field_add(E.field, a[i], c[i]);
      }
      acc->deg = n - 1;
      poly_trim(acc);
    }
    top = low;
  }
}

// The same over the table T, whichever width its rows have.
void comp_evaluate_range(Engine& E, PolyBlock* acc, const PolyBlock* g, uint32_t dg, const CompositionTable& T,
                         uint32_t lo, uint32_t hi, const Modulus& M) {
  if (T.rows16.empty()) {
    evaluate_range(E, acc, g, dg, T.rows.data(), T.m, lo, hi, T.hm_kept, M);
  } else {
    evaluate_range(E, acc, g, dg, T.rows16.data(), T.m, lo, hi, T.hm_kept, M);
  }
}

// result := g(h) mod f from the table T of h (g of any degree: every group is
// used).
void comp_evaluate(Engine& E, PolyBlock* result, const PolyBlock* g, const CompositionTable& T, const Modulus& M) {
  const uint32_t n = M.g->deg, m = T.m;
  const uint32_t dg = poly_trimmed_degree(g);
  const uint32_t groups = dg / m + 1;
  const uint32_t L = T.chunk;
  const uint32_t chunks = L ? (groups + L - 1) / L : 1;
  if (chunks < 2 || E.split_width() < 2) {
    ArenaMark mark(E.ws.arena);
    PolyBlock* acc = arena_block(E.ws.arena, n);
    comp_evaluate_range(E, acc, g, dg, T, 0, groups, M);
    poly_copy(result, acc);
    return;
  }
  // The chunks' sums live outside the arena, which holds only what one
  // thread's operations need.
  std::vector<Polynomial> sum_blocks;
  sum_blocks.reserve(chunks);
  std::vector<PolyBlock*> sums(chunks);
  for (uint32_t c = 0; c < chunks; ++c) {
    sum_blocks.push_back(E.poly_new(n));
    sums[c] = sum_blocks.back().get();
  }
  // Chunk c's sum, times the leap to its place, on the chunk's thread; the
  // sums' sum last, additions only.
  E.split(chunks, [&](std::size_t c, Engine& W) {
    const uint32_t lo = static_cast<uint32_t>(c) * L, hi = std::min(groups, lo + L);
    comp_evaluate_range(W, sums[c], g, dg, T, lo, hi, M);
    if (c > 0) W.poly_mulmod_kept(sums[c], sums[c], T.leaps[c - 1], M);
  });
  for (uint32_t c = 1; c < chunks; ++c) E.poly_add(sums[0], sums[0], sums[c]);
  poly_copy(result, sums[0]);
}

// The table's rows (not zeroed by resizing, unfilled_allocator.hpp) := the
// powers h^j, j < m; hm := h^m. The rows' fresh pages are first touched in
// contiguous slices, one a thread: cheaper than one thread zeroing them all,
// or every chain faulting on pages all the others share (the strips
// interleave the rows).
template <class Rows>
void comp_rows_fill(Engine& E, Rows& rows, const PolyBlock* h, const Modulus& M, uint32_t m, PolyBlock* hm) {
  const uint32_t n = M.g->deg;
  rows.resize(static_cast<std::size_t>(comp_table_words(m, n)));
  const std::size_t slices = E.split_width() >= 2 && n >= comp_split_degree ? E.split_width() : 1;
  const std::size_t words = rows.size(), per = (words + slices - 1) / slices;
  E.split(slices, [&](std::size_t s, Engine&) {
    const std::size_t lo = std::min(words, s * per), hi = std::min(words, lo + per);
    std::fill(rows.begin() + lo, rows.begin() + hi, 0u);
  });
  comp_powers(E, rows.data(), hm, h, M, m);
}

}  // namespace
}  // namespace detail

CompositionTable Engine::comp_table_build(const Polynomial& h, const Modulus& M, uint32_t m, bool spread) {
  Engine& E = *this;
  CompositionTable T;
  T.n = M.g->deg;
  T.m = m;
  if (T.n == 0) return T;  // everything is 0 modulo a constant
  T.hm = E.poly_new(T.n);
  if (comp_rows16(E.field)) {
    detail::comp_rows_fill(E, T.rows16, h.get(), M, m, T.hm.get());
  } else {
    detail::comp_rows_fill(E, T.rows, h.get(), M, m, T.hm.get());
  }
  T.hm_kept = E.factor_keep(T.hm.get(), T.n);
  // Chunks for the threads there are, when the groups of a full g are many
  // enough to share, and for each chunk c past the first its leap h^(m L c).
  const uint32_t width = E.split_width(), groups = (T.n - 1) / m + 1;
  if (spread && width >= 2 && T.n >= comp_split_degree && groups >= 4) {
    const uint32_t chunks = std::min(width, groups / 2);
    T.chunk = (groups + chunks - 1) / chunks;
    const uint32_t leaps = (groups + T.chunk - 1) / T.chunk - 1;
    T.leaps.resize(leaps);
    for (KeptFactor& B : T.leaps) {
      B.b = E.poly_new(T.n);
      B.other_len = T.n;
    }
    // leaps[0] by powering, then by doubling: with leaps[0 .. k - 1] made,
    // leaps[k + i - 1] = leaps[k - 1] leaps[i - 1], independent products.
    E.poly_powmod(T.leaps[0].b.get(), T.hm.get(), T.chunk, M);
    for (uint32_t k = 1; k < leaps; k *= 2)
      E.split(std::min(k, leaps - k), [&](std::size_t part, Engine& W) {
        const uint32_t i = static_cast<uint32_t>(part) + 1;
        W.poly_mulmod(T.leaps[k + i - 1].b.get(), T.leaps[k - 1].b.get(), T.leaps[i - 1].b.get(), M);
      });
    E.split(leaps, [&](std::size_t c, Engine& W) { product_keep_factor(W.ctx.tables, T.leaps[c]); });
  }
  return T;
}

void Engine::poly_compose_table_here(PolyBlock* result, const PolyBlock* g, const CompositionTable& T,
                                     const Modulus& M) {
  if (T.n == 0) {
    poly_set_constant(result, 0);
    return;
  }
  ArenaMark mark(ws.arena);
  PolyBlock* acc = arena_block(ws.arena, T.n);
  const uint32_t dg = poly_trimmed_degree(g);
  detail::comp_evaluate_range(*this, acc, g, dg, T, 0, dg / T.m + 1, M);
  poly_copy(result, acc);
}

void Engine::poly_compose_table(PolyBlock* result, const PolyBlock* g, const CompositionTable& T, const Modulus& M) {
  if (T.n == 0) {
    poly_set_constant(result, 0);
    return;
  }
  detail::comp_evaluate(*this, result, g, T, M);
}

}  // namespace kelbo

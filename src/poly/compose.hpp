// Modular composition g(h) mod f: the powers h^0 .. h^(m-1) mod f form a
// table, the groups of m coefficients of g combine its rows (one matrix
// product), and Horner's rule in h^m puts the groups together.
#pragma once
#include <vector>

#include "poly/comp_combine.hpp"
#include "poly/divide.hpp"
#include "poly/engine.hpp"

namespace kelbo {

namespace detail {

// rows[j * n .. j * n + n) := h^j mod f for j < m, zero-padded to n = deg f
// coefficients; hm := h^m mod f. deg h < n; hm has room for n slots.
template <class Mul>
void comp_powers(Engine<Mul>& E, uint32_t* rows, PolyBlock* hm, const PolyBlock* h, const Modulus& M, uint32_t m) {
  const uint32_t n = M.g->deg;
  poly_set_constant(hm, 1);
  for (uint32_t j = 0; j < m; ++j) {
    uint32_t* row = rows + static_cast<uint64_t>(j) * n;
    for (uint32_t i = 0; i <= hm->deg; ++i) row[i] = (*hm)[i];
    for (uint32_t i = hm->deg + 1; i < n; ++i) row[i] = 0;
    E.poly_mulmod(hm, hm, h, M);
  }
}

// result := g(h) mod f from the table (rows, hm) of h with m baby steps; deg g
// < m^2 as for poly_compose_mod (any degree works: every group is used). The
// Horner steps multiply by hm through `kept` when it is given.
template <class Mul>
void comp_evaluate(Engine<Mul>& E, PolyBlock* result, const PolyBlock* g, const uint32_t* rows, uint32_t m,
                   const PolyBlock* hm, const KeptFactor* kept, const Modulus& M) {
  const uint32_t n = M.g->deg;
  const uint32_t dg = poly_trimmed_degree(g);
  const uint32_t groups = dg / m + 1;
  constexpr uint32_t R = comp_combine_rows;
  ArenaMark mark(E.ws.arena);
  uint32_t* C = arena_take(E.ws.arena, static_cast<std::size_t>(R) * n);
  uint32_t* padded = arena_take(E.ws.arena, static_cast<std::size_t>(R) * m);
  PolyBlock* acc = arena_block(E.ws.arena, n);
  const uint32_t* gc = g->coeffs();
  bool first = true;
  // Groups from the top down, R at a time: group i is coefficients i m ..
  // i m + m - 1 of g, zero above dg.
  for (uint32_t top = groups; top > 0;) {
    const uint32_t rows_now = top < R ? top : R;
    const uint32_t low = top - rows_now;
    const uint64_t first_coeff = static_cast<uint64_t>(low) * m, end = static_cast<uint64_t>(top) * m;
    const uint32_t* A = gc + first_coeff;
    if (end > uint64_t{dg} + 1) {  // the top group runs past g: pad it
      for (uint64_t i = first_coeff; i < end; ++i) padded[i - first_coeff] = i <= dg ? gc[i] : 0;
      A = padded;
    }
    comp_combine(E.field, E.kernels, C, A, rows_now, m, rows, n);
    for (uint32_t r = rows_now; r-- > 0;) {
      const uint32_t* c = C + static_cast<uint64_t>(r) * n;
      uint32_t* a = acc->coeffs();
      if (first) {
        for (uint32_t i = 0; i < n; ++i) a[i] = c[i];
        first = false;
      } else {
        if (kept) {
          E.poly_mulmod_kept(acc, acc, *kept, M);
        } else {
          E.poly_mulmod(acc, acc, hm, M);
        }
        for (uint32_t i = acc->deg + 1; i < n; ++i) a[i] = 0;
        for (uint32_t i = 0; i < n; ++i) a[i] = field_add(E.field, a[i], c[i]);
      }
      acc->deg = n - 1;
      poly_trim(acc);
    }
    top = low;
  }
  poly_copy(result, acc);
}

}  // namespace detail

template <class Mul>
CompositionTable comp_table_build(Engine<Mul>& E, const Polynomial& h, const Modulus& M, uint32_t m) {
  CompositionTable T;
  T.n = M.g->deg;
  T.m = m;
  T.rows.resize(static_cast<std::size_t>(m) * T.n);
  T.hm = poly_new(T.n);
  detail::comp_powers(E, T.rows.data(), T.hm.get(), h.get(), M, m);
  T.hm_kept = E.factor_keep(T.hm.get(), T.n);
  return T;
}

// result := g(h) mod f through the table of h; result needs max(deg f, 1)
// slots and may be g.
template <class Mul>
void poly_compose_table(Engine<Mul>& E, PolyBlock* result, const PolyBlock* g, const CompositionTable& T,
                        const Modulus& M) {
  if (T.n == 0) {
    poly_set_constant(result, 0);
    return;
  }
  detail::comp_evaluate(E, result, g, T.rows.data(), T.m, T.hm.get(), &T.hm_kept, M);
}

// Words of the pointer-free arena table of a one-off composition.
inline uint64_t comp_arena_words(uint64_t n, uint64_t m) {
  return arena_words(m * n) + arena_block_words(n) + arena_words(comp_combine_rows * n) +
         arena_words(comp_combine_rows * m) + arena_block_words(n);
}

// A one-off composition: the table of ceil_sqrt(n) steps lives in the arena
// for this call only.
template <class Mul>
void Engine<Mul>::poly_compose_mod(PolyBlock* result, const PolyBlock* g, const PolyBlock* h, const Modulus& M) {
  const uint32_t n = M.g->deg;
  if (n == 0) {
    poly_set_constant(result, 0);
    return;
  }
  const uint32_t m = ceil_sqrt(n);
  ArenaMark mark(ws.arena);
  uint32_t* rows = arena_take(ws.arena, static_cast<std::size_t>(m) * n);
  PolyBlock* hm = arena_block(ws.arena, n);
  detail::comp_powers(*this, rows, hm, h, M, m);
  detail::comp_evaluate(*this, result, g, rows, m, hm, nullptr, M);
}

template <class Mul>
void Engine<Mul>::assign_composition(Polynomial& result, const CompositionRequest& request) {
  if (request.table) {
    poly_compose_table(*this, result.get(), request.g.get(), *request.table, request.modulus);
  } else {
    poly_compose_mod(result.get(), request.g.get(), request.h.get(), request.modulus);
  }
}

}  // namespace kelbo

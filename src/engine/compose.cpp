// Modular composition g(h) mod f: the powers h^0 .. h^(m-1) mod f form a
// table, the groups of m coefficients of g combine its rows (one matrix
// product), and Horner's rule in h^m puts the groups together.
#include <vector>

#include "engine/arena_block.hpp"
#include "engine/engine.hpp"
#include "kernels/comp_combine.hpp"

namespace kelbo {

namespace detail {
namespace {

// rows[j * n .. j * n + n) := h^j mod f for j < m, zero-padded to n = deg f
// coefficients; hm := h^m mod f. deg h < n; hm has room for n slots.
void comp_powers(Engine& E, uint32_t* rows, PolyBlock* hm, const PolyBlock* h, const Modulus& M, uint32_t m) {
  const uint32_t n = M.g->deg;
  poly_set_constant(hm, 1);
  for (uint32_t j = 0; j < m; ++j) {
    uint32_t* row = rows + static_cast<uint64_t>(j) * n;
    for (uint32_t i = 0; i <= hm->deg; ++i) row[i] = (*hm)[i];
    for (uint32_t i = hm->deg + 1; i < n; ++i) row[i] = 0;
    E.poly_mulmod(hm, hm, h, M);
  }
}

// result := g(h) mod f from the table (rows, hm) of h with m baby steps (g of
// any degree: every group is used). The Horner steps multiply by hm through
// its kept spectrum.
void comp_evaluate(Engine& E, PolyBlock* result, const PolyBlock* g, const uint32_t* rows, uint32_t m,
                   const KeptFactor& kept, const Modulus& M) {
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
    comp_combine(E.field, E.cpu, C, A, rows_now, m, rows, n);
    for (uint32_t r = rows_now; r-- > 0;) {
      const uint32_t* c = C + static_cast<uint64_t>(r) * n;
      uint32_t* a = acc->coeffs();
      if (first) {
        for (uint32_t i = 0; i < n; ++i) a[i] = c[i];
        first = false;
      } else {
        E.poly_mulmod_kept(acc, acc, kept, M);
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

}  // namespace
}  // namespace detail

CompositionTable Engine::comp_table_build(const Polynomial& h, const Modulus& M, uint32_t m) {
  Engine& E = *this;
  CompositionTable T;
  T.n = M.g->deg;
  T.m = m;
  if (T.n == 0) return T;  // everything is 0 modulo a constant
  T.rows.resize(static_cast<std::size_t>(m) * T.n);
  T.hm = kelbo::poly_new(T.n);
  detail::comp_powers(E, T.rows.data(), T.hm.get(), h.get(), M, m);
  T.hm_kept = E.factor_keep(T.hm.get(), T.n);
  return T;
}

void Engine::poly_compose_table(PolyBlock* result, const PolyBlock* g, const CompositionTable& T, const Modulus& M) {
  if (T.n == 0) {
    poly_set_constant(result, 0);
    return;
  }
  detail::comp_evaluate(*this, result, g, T.rows.data(), T.m, T.hm_kept, M);
}

}  // namespace kelbo

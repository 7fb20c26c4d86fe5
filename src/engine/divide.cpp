// Division through a precomputed reversed inverse: the Modulus, quotients,
// remainders, products modulo a Modulus and exact quotients.
#include "engine/arena_block.hpp"
#include "engine/engine.hpp"
#include "engine/reversed_inverse.hpp"
#include "kernels/mulmod_rows.hpp"
#include "kernels/rem_table.hpp"
#include "kernels/series_divide.hpp"

namespace kelbo {

namespace detail {

// v := the inverse of r (m + 1 coefficients, r_0 != 0) as a power series to
// precision q + 1, by Newton's iteration v = 2v - v^2 r, doubling the
// precision C each round; only r_0 .. r_min(C, m) take part in a round. Short
// inverses come from the plain recurrence instead (the same coefficients). v
// has room for q + 1 coefficients; returns v's length with its zero top left
// out.
uint32_t reversed_inverse(Engine& E, uint32_t* v, const uint32_t* r, uint32_t m, uint32_t q) {
  const Field& F = E.field;
  if (series_divide_work(uint64_t{q} + 1, uint64_t{m} + 1) <= series_inverse_max_work) {
    const uint32_t one = 1;
    series_divide(F, v, &one, 1, r, m + 1, q + 1);
    uint32_t lv = q + 1;
    while (lv > 1 && v[lv - 1] == 0) --lv;
    return lv;
  }
  ArenaMark mark(E.ws.arena);
  uint32_t* b = arena_take(E.ws.arena, 2 * q + 1);
  uint32_t* w = arena_take(E.ws.arena, q + m + 1);
  v[0] = field_inv(F, r[0]);
  uint32_t lv = 1;
  for (uint64_t C = 2; (C >> 1) <= q; C <<= 1) {
    const uint32_t keep = static_cast<uint32_t>(C < q ? C : q) + 1;  // coefficients below x^(cut+1)
    const uint32_t lr = static_cast<uint32_t>(C < m ? C : m) + 1;
    E.mul_spans(b, v, lv, v, lv);
    const uint32_t lb = 2 * lv - 1 < keep ? 2 * lv - 1 : keep;
    E.mul_spans(w, b, lb, r, lr);
    const uint32_t lw = lb + lr - 1 < keep ? lb + lr - 1 : keep;
    for (uint32_t i = 0; i < lv; ++i) v[i] = field_add(F, v[i], v[i]);
    for (uint32_t i = lv; i < lw; ++i) v[i] = 0;
    if (lw > lv) lv = lw;
    for (uint32_t i = 0; i < lw; ++i) v[i] = field_sub(F, v[i], w[i]);
    while (lv > 1 && v[lv - 1] == 0) --lv;
  }
  return lv;
}

// dest := a div g for g of degree m, given v, the first lv coefficients of
// the reversed inverse of g (lv >= 1, enough for the quotient's degree). dest
// needs deg a - m + 1 slots and may be a.
void quotient_by_inverse(Engine& E, PolyBlock* dest, const PolyBlock* a, uint32_t m, const uint32_t* v,
                         uint32_t lv) {
  const uint32_t n = a->deg;
  if (n < m) {
    poly_set_constant(dest, 0);
    return;
  }
  const uint32_t k = n - m;
  if (lv > k + 1) lv = k + 1;  // only v_0 .. v_k enter a quotient of degree k
  ArenaMark mark(E.ws.arena);
  uint32_t* rc = arena_take(E.ws.arena, k + 1);
  uint32_t* qp = arena_take(E.ws.arena, k + lv);
  const uint32_t* ac = a->coeffs();
  for (uint32_t j = 0; j <= k; ++j) rc[j] = ac[n - j];
  E.mul_spans(qp, rc, k + 1, v, lv);
  KELBO_ROOM(dest, k + 1);
  uint32_t* dc = dest->coeffs();
  for (uint32_t i = 0; i <= k; ++i) dc[i] = qp[k - i];
  dest->deg = k;
  poly_trim(dest);
}

}  // namespace detail

Modulus Engine::modulus_build(const Polynomial& g, uint32_t L) {
  const uint32_t m = g->deg;
  const uint32_t q = L - m;  // the largest degree a quotient can have
  Modulus M{poly_clone(g), poly_new(q), L, {}, {}};
  ArenaMark mark(ws.arena);
  uint32_t* r = arena_take(ws.arena, m + 1);
  for (uint32_t c = 0; c <= m; ++c) r[m - c] = g[c];
  M.v->deg = detail::reversed_inverse(*this, M.v->coeffs(), r, m, q) - 1;
  if (m >= 2 && m <= rem_table_max_degree) {
    rem_table_build(field, M.powers, M.g->coeffs(), m);
  } else {
    modulus_keep_spectra(field, ctx.tables, ws.arena, M.spectra, M.g.get(), M.v.get(), L);
  }
  return M;
}

void Engine::poly_quotient_pre(PolyBlock* dest, const PolyBlock* a, const Modulus& M) {
  detail::quotient_by_inverse(*this, dest, a, M.g->deg, M.v->coeffs(), M.v->deg + 1);
}

void Engine::poly_rem_pre(PolyBlock* dest, const PolyBlock* a, const Modulus& M) {
  const uint32_t m = M.g->deg;
  if (a->deg < m) {
    poly_copy(dest, a);
    return;
  }
  if (!M.powers.empty() && a->deg <= 2 * m - 2) {
    KELBO_ROOM(dest, m);
    rem_by_table(field, kernels, dest->coeffs(), a->coeffs(), a->deg, M.powers, m);
    dest->deg = m - 1;
    poly_trim(dest);
    return;
  }
  if (rem_by_spectra(field, ctx.tables, ws.arena, dest, a->coeffs(), a->deg, M.spectra, M.g.get(), M.v.get(),
                     transform_team()))
    return;
  ArenaMark mark(ws.arena);
  PolyBlock* q = arena_block(ws.arena, a->deg - m + 1);
  poly_quotient_pre(q, a, M);
  // a - q g has degree below m: only its low m coefficients are formed.
  uint32_t* qg = arena_take(ws.arena, q->deg + m + 1);
  mul_spans(qg, q->coeffs(), q->deg + 1, M.g->coeffs(), m + 1);
  KELBO_ROOM(dest, m);
  const uint32_t* ac = a->coeffs();
  uint32_t* dc = dest->coeffs();
  for (uint32_t i = 0; i < m; ++i) dc[i] = field_sub(field, ac[i], qg[i]);
  dest->deg = m - 1;
  poly_trim(dest);
}

void Engine::poly_mulmod(PolyBlock* dest, const PolyBlock* a, const PolyBlock* b, const Modulus& M) {
  const uint32_t m = M.g->deg;
  if (kernels.mulmod_rows && !M.powers.empty()) {
    const uint32_t da = poly_trimmed_degree(a), db = poly_trimmed_degree(b);
    if (mulmod_rows_fits(da, db, m)) {
      KELBO_ROOM(dest, m);
      kernels.mulmod_rows(field, dest->coeffs(), a->coeffs(), da, b->coeffs(), db,
                       M.powers.data(), m, mulmod_rows_wide(field, da, db, m));
      dest->deg = m - 1;
      poly_trim(dest);
      return;
    }
  }
  ArenaMark mark(ws.arena);
  PolyBlock* prod = arena_block(ws.arena, poly_trimmed_degree(a) + poly_trimmed_degree(b) + 1);
  poly_mul(prod, a, b);
  poly_rem_pre(dest, prod, M);
}

KeptFactor Engine::factor_keep(const PolyBlock* b, uint32_t other_len) {
  KeptFactor B;
  B.b = kelbo::poly_clone(b, &ws.pool);
  poly_trim(B.b.get());
  B.other_len = other_len;
  product_keep_factor(ctx.tables, B);
  return B;
}

KeptFactor Engine::factor_keep_stashed(const PolyBlock* b, uint32_t other_len) {
  KeptFactor B;
  B.b = kelbo::poly_clone(b, &ws.pool);
  poly_trim(B.b.get());
  B.other_len = other_len;
  std::vector<uint32_t> storage;
  if (!ws.spectra.empty()) {
    storage = std::move(ws.spectra.back());
    ws.spectra.pop_back();
  }
  B.spectrum = std::move(storage);
  product_keep_factor(ctx.tables, B);
  if (B.N == 0) factor_return(B);  // no spectrum pays: the products go the plain way
  return B;
}

void Engine::factor_return(KeptFactor& B) {
  if (B.spectrum.capacity() != 0) ws.spectra.push_back(std::move(B.spectrum));
  B.spectrum = {};
  B.N = 0;
}

void Engine::poly_mulmod_kept(PolyBlock* dest, const PolyBlock* a, const KeptFactor& B, const Modulus& M) {
  // Without a spectrum (a short factor) it is a plain product modulo f.
  if (B.spectrum.empty()) {
    poly_mulmod(dest, a, B.b.get(), M);
    return;
  }
  const uint32_t da = poly_trimmed_degree(a), db = B.b->deg;
  ArenaMark mark(ws.arena);
  PolyBlock* prod = arena_block(ws.arena, da + db + 1);
  if ((da == 0 && (*a)[0] == 0) || poly_is_zero(B.b.get())) {
    poly_set_constant(prod, 0);
  } else {
    if (!product_by_kept(ctx.tables, ws.arena, prod->coeffs(), a->coeffs(), da + 1, B, transform_team())) {
      mul_spans(prod->coeffs(), a->coeffs(), da + 1, B.b->coeffs(), db + 1);
    }
    prod->deg = da + db;
  }
  poly_rem_pre(dest, prod, M);
}

void Engine::poly_div_exact(PolyBlock* dest, const PolyBlock* a, const PolyBlock* b) {
  const uint32_t n = a->deg, m = b->deg;
  if (n < m) {
    poly_set_constant(dest, 0);
    return;
  }
  if (m == 0) {  // a constant divisor: scale by its inverse
    const uint32_t t = field_inv(field, (*b)[0]);
    KELBO_ROOM(dest, n + 1);
    for (uint32_t i = 0; i <= n; ++i) (*dest)[i] = field_mul(field, (*a)[i], t);
    dest->deg = n;
    poly_trim(dest);
    return;
  }
  ArenaMark mark(ws.arena);
  const uint32_t k = n - m;
  uint32_t* r = arena_take(ws.arena, m + 1);
  for (uint32_t c = 0; c <= m; ++c) r[m - c] = (*b)[c];
  if (series_divide_work(uint64_t{k} + 1, uint64_t{m} + 1) <= series_divide_max_work) {
    // The reversed quotient is rev(a) / rev(b) to k + 1 terms.
    uint32_t* ra = arena_take(ws.arena, k + 1);
    uint32_t* rq = arena_take(ws.arena, k + 1);
    for (uint32_t j = 0; j <= k; ++j) ra[j] = (*a)[n - j];
    series_divide(field, rq, ra, k + 1, r, m + 1, k + 1);
    KELBO_ROOM(dest, k + 1);
    for (uint32_t i = 0; i <= k; ++i) (*dest)[i] = rq[k - i];
    dest->deg = k;
    poly_trim(dest);
    return;
  }
  uint32_t* v = arena_take(ws.arena, k + 1);
  const uint32_t lv = detail::reversed_inverse(*this, v, r, m, k);
  detail::quotient_by_inverse(*this, dest, a, m, v, lv);
}

}  // namespace kelbo

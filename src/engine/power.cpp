// Powers, plain and modulo a Modulus: binary powering, from power_windows_degree
// on a powering by sliding windows over kept spectra, and for x + c a powering
// whose multiplications are shifts.
#include <vector>

#include "engine/arena_block.hpp"
#include "engine/engine.hpp"
#include "engine/power_windows.hpp"
#include "engine/powering.hpp"

namespace kelbo {

void Engine::poly_pow(PolyBlock* result, const PolyBlock* base, uint32_t e) {
  power_plain(*this, result, base, e, max_degree);
}

namespace detail {
// result := (x + c)^e mod f (e >= 2) from the top bit down: a squaring per
// bit, and for a set bit a multiplication by x + c, which is a shift, a scaled
// addition and at most one subtraction of a multiple of f.
void power_of_linear(Engine& E, PolyBlock* result, uint32_t c, uint32_t e, const Modulus& M) {
  const Field& F = E.field;
  const uint32_t n = M.g->deg;
  const uint32_t* g = M.g->coeffs();
  const uint32_t inv_lead = field_inv(F, g[n]);
  ArenaMark mark(E.ws.arena);
  PolyBlock* acc = arena_block(E.ws.arena, n + 1);
  uint32_t bit = 31;
  while (!(e >> bit)) --bit;
  acc->deg = 1;
  (*acc)[0] = c;
  (*acc)[1] = 1;
  if (n == 1) E.poly_rem_pre(acc, acc, M);
  if (c == 0 && n >= 2) {
    // x^k for the leading bits k of e costs no squaring while it is a
    // monomial below x^n or, with the table, one of its rows (x^n .. x^(2n - 2)).
    const uint64_t most = M.powers.empty() ? n - 1 : 2 * uint64_t{n} - 2;
    uint64_t k = 1;
    while (bit > 0 && (2 * k + ((e >> (bit - 1)) & 1)) <= most) k = 2 * k + ((e >> --bit) & 1);
    uint32_t* a = acc->coeffs();
    if (k < n) {
      for (uint32_t i = 0; i <= k; ++i) a[i] = 0;
      a[k] = 1;
      acc->deg = static_cast<uint32_t>(k);
    } else {
      const uint32_t* row = M.powers.data() + (k - n) * n;
      for (uint32_t i = 0; i < n; ++i) a[i] = row[i];
      acc->deg = n - 1;
      poly_trim(acc);
    }
  }
  while (bit-- > 0) {
    E.poly_mulmod(acc, acc, acc, M);
    if (!((e >> bit) & 1)) continue;
    uint32_t* a = acc->coeffs();
    const uint32_t d = poly_trimmed_degree(acc);
    if (d == 0 && a[0] == 0) continue;
    if (c == 0 && d + 1 == n && !M.powers.empty()) {
      // x^n = the table's first row (x^n mod g): one product a coefficient.
      const uint64_t t = a[d];
      const uint32_t* row = M.powers.data();
      for (uint32_t i = n - 1; i > 0; --i) a[i] = field_reduce(F, a[i - 1] + t * row[i]);
      a[0] = field_mul(F, static_cast<uint32_t>(t), row[0]);
      acc->deg = n - 1;
      poly_trim(acc);
      continue;
    }
    a[d + 1] = a[d];
    for (uint32_t i = d; i > 0; --i) a[i] = field_add(F, a[i - 1], field_mul(F, c, a[i]));
    a[0] = field_mul(F, c, a[0]);
    acc->deg = d + 1;
    if (d + 1 == n) {  // x^n: subtract (a_n / lc g) g
      const uint32_t t = field_mul(F, a[n], inv_lead);
      for (uint32_t i = 0; i < n; ++i) a[i] = field_sub(F, a[i], field_mul(F, t, g[i]));
      acc->deg = n - 1;
    }
    poly_trim(acc);
  }
  poly_copy(result, acc);
}

// result := base^e mod f (e >= 2) by sliding windows (power_windows.hpp): the
// table's odd powers of the reduced base kept as factors, so that a product
// by one costs a squaring's transforms.
void power_by_windows(Engine& E, PolyBlock* result, const PolyBlock* base, uint32_t e, const Modulus& M) {
  const uint32_t n = M.g->deg;
  const PowerWindowsCount plan = power_windows_plan(e);
  ArenaMark mark(E.ws.arena);
  PolyBlock* b = arena_block(E.ws.arena, uint64_t{n} + 1);
  PolyBlock* acc = arena_block(E.ws.arena, uint64_t{n} + 1);
  poly_copy(b, base);
  poly_trim(b);
  E.poly_rem_pre(b, b, M);
  // table[i] holds b^(2i + 1).
  std::vector<KeptFactor> table;
  table.reserve((plan.top + 1) / 2);
  table.push_back(E.factor_keep_stashed(b, n));
  if (plan.top >= 3) {
    E.poly_mulmod(acc, b, b, M);
    KeptFactor square = E.factor_keep_stashed(acc, n);
    for (uint32_t u = 3; u <= plan.top; u += 2) {
      E.poly_mulmod_kept(acc, table.back().b.get(), square, M);
      table.push_back(E.factor_keep_stashed(acc, n));
    }
    E.factor_return(square);
  }
  uint32_t i = 31;
  while (!((e >> i) & 1)) --i;
  bool first = true;
  for (;;) {
    E.check_cancel();
    if ((e >> i) & 1) {
      const PowerWindow win = power_window_at(e, i, plan.w);
      const KeptFactor& factor = table[win.value >> 1];
      if (first) {
        poly_copy(acc, factor.b.get());
        first = false;
      } else {
        for (uint32_t s = win.low; s <= i; ++s) E.poly_mulmod(acc, acc, acc, M);
        E.poly_mulmod_kept(acc, acc, factor, M);
      }
      if (win.low == 0) break;
      i = win.low - 1;
    } else {
      E.poly_mulmod(acc, acc, acc, M);
      if (i == 0) break;
      --i;
    }
  }
  poly_copy(result, acc);
  for (KeptFactor& factor : table) E.factor_return(factor);
}
}  // namespace detail

void Engine::poly_powmod(PolyBlock* result, const PolyBlock* base, uint32_t e, const Modulus& M) {
  if (e >= 2 && base->deg == 1 && (*base)[1] == 1) {
    detail::power_of_linear(*this, result, (*base)[0], e, M);
    return;
  }
  if (e >= 2 && M.g->deg >= power_windows_degree) {
    detail::power_by_windows(*this, result, base, e, M);
    return;
  }
  power_mod(*this, result, base, e, M);
}

}  // namespace kelbo

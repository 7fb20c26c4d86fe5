// Powers, plain and modulo a Modulus: binary powering, and for x + c a
// powering whose multiplications are shifts.
#include "engine/arena_block.hpp"
#include "engine/engine.hpp"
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
}  // namespace detail

void Engine::poly_powmod(PolyBlock* result, const PolyBlock* base, uint32_t e, const Modulus& M) {
  if (e >= 2 && base->deg == 1 && (*base)[1] == 1) {
    detail::power_of_linear(*this, result, (*base)[0], e, M);
    return;
  }
  power_mod(*this, result, base, e, M);
}

}  // namespace kelbo

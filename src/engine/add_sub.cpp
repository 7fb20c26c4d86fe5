/*
 * Adds, subtracts and differentiates polynomials over GF(p) directly on their coefficient arrays,
 * slot j holding the coefficient of x^j. With equal degrees the top terms can cancel, so the
 * result's degree is found first; with unequal degrees the shared slots are combined and the
 * longer operand's tail carried over.
 */
#include "engine/add_sub.hpp"


namespace kelbo {

void poly_trim(PolyBlock* a) {
  const uint32_t* c = a->coeffs();
  uint32_t d = a->deg;
  while (d > 0 && c[d] == 0) --d;
  a->deg = d;
}

void poly_add(const Field& F, PolyBlock* dest, const PolyBlock* a, const PolyBlock* b) {
  const uint32_t da = a->deg, db = b->deg;
  const uint32_t* x = a->coeffs();
  const uint32_t* y = b->coeffs();
  uint32_t* z = dest->coeffs();
  if (da == db) {
    // Find the top before writing anything, so dest may be an operand.
    uint32_t i = da;
    while (i > 0 && field_add(F, x[i], y[i]) == 0) --i;
    // Cancelled top slots need no room: over GF(7), (3x^2 + x + 1) + (4x^2 + 2x) stops at i = 1,
    // so two slots are enough.
    KELBO_ROOM(dest, i + 1);
    dest->deg = i;
    for (uint32_t j = i; j > 0; --j) z[j] = field_add(F, x[j], y[j]);
    z[0] = field_add(F, x[0], y[0]);
    return;
  }
  const uint32_t k = da < db ? da : db;
  const uint32_t top = da < db ? db : da;
  KELBO_ROOM(dest, top + 1);
  for (uint32_t j = k; j > 0; --j) z[j] = field_add(F, x[j], y[j]);
  z[0] = field_add(F, x[0], y[0]);
  const uint32_t* longer = da > db ? x : y;
  for (uint32_t j = top; j > k; --j) z[j] = longer[j];
  dest->deg = top;
  poly_trim(dest);
}

void poly_sub(const Field& F, PolyBlock* dest, const PolyBlock* a, const PolyBlock* b) {
  const uint32_t da = a->deg, db = b->deg;
  const uint32_t* x = a->coeffs();
  const uint32_t* y = b->coeffs();
  uint32_t* z = dest->coeffs();
  if (da == db) {
    uint32_t i = da;
    while (i > 0 && x[i] == y[i]) --i;
    KELBO_ROOM(dest, i + 1);
    dest->deg = i;
    for (uint32_t j = i; j > 0; --j) z[j] = field_sub(F, x[j], y[j]);
    z[0] = field_sub(F, x[0], y[0]);
    return;
  }
  const uint32_t k = da < db ? da : db;
  const uint32_t top = da < db ? db : da;
  KELBO_ROOM(dest, top + 1);
  for (uint32_t j = k; j > 0; --j) z[j] = field_sub(F, x[j], y[j]);
  z[0] = field_sub(F, x[0], y[0]);
  if (da > db) {
    for (uint32_t j = da; j > db; --j) z[j] = x[j];
  } else {
    // Above deg a the minuend has no coefficients, so b's tail is negated, not copied.
    for (uint32_t j = db; j > da; --j) z[j] = field_sub(F, 0, y[j]);
  }
  dest->deg = top;
  poly_trim(dest);
}

void poly_derivative(const Field& F, PolyBlock* dest, const PolyBlock* g) {
  const uint32_t n = g->deg;
  if (n == 0) {
    poly_set_constant(dest, 0);
    return;
  }
  KELBO_ROOM(dest, n);
  const uint32_t* x = g->coeffs();
  uint32_t* z = dest->coeffs();
  // The multiplier i + 1 counts up and wraps to 0 at p.
  uint32_t mult = 1;
  // Going upward lets dest be g, since slot i + 1 is read before it is overwritten. For p = 3, x^3
  // + x^2 gives 0, 2, 0 with multipliers 1, 2, 0, and trimming leaves 2x.
  for (uint32_t i = 0; i < n; ++i) {
    z[i] = field_mul(F, mult, x[i + 1]);
    mult = field_add(F, mult, 1);
  }
  dest->deg = n - 1;
  poly_trim(dest);
}

}  // namespace kelbo

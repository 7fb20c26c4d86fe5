// Powers of the Frobenius map modulo f by repeated powering or by composition,
// whichever the cost model finds cheaper.
#include <algorithm>

#include "engine/engine.hpp"
#include "engine/frobenius.hpp"
#include "kernels/comp_combine.hpp"

namespace kelbo {

// The most 32-bit words a table from comp_steps_for holds at degree n over
// GF(p), whatever its uses: comp_steps_max(n) rows of comp_padded(n) words
// (of 16 bits where comp_rows16 takes p), h^m, and h^m kept for products with
// operands of n coefficients.
uint64_t Engine::frobenius_table_words(uint32_t p, uint32_t n) {
  const uint64_t bytes = comp_table_bytes(p, comp_steps_max(n, comp_rows16(p)), n);
  const uint64_t rows = (bytes + sizeof(uint32_t) - 1) / sizeof(uint32_t);
  return rows + 2 * block_words(uint64_t{n} + 1) + kept_factor_words(n, n + 1);
}

namespace {

// Both ways of one application of the k-th power, in products modulo f, with
// the table's baby steps for `uses` applications.
struct FrobeniusCosts {
  double powering = 0;
  double compose = 0;
  uint32_t m = 0;  // the table's baby steps
};

FrobeniusCosts frobenius_costs(const Engine& E, uint32_t k, uint32_t n, uint32_t uses) {
  FrobeniusCosts c;
  c.m = comp_steps_for(n, uses, comp_rows16(E.field));
  double log_n = 1;
  for (uint32_t v = n; v > 1; v >>= 1) log_n += 1;
  const double combine = comp_combine_per_product(E.kernels, comp_combine_halves(E.field, E.kernels, c.m));
  const uint32_t width = E.split_width();
  c.compose = combine * n / log_n + (n / c.m + 1) + static_cast<double>(c.m) / (uses ? uses : 1);
  if (width >= 2 && n >= comp_split_degree) {
    double levels = 0;
    for (uint32_t w = 1; w < width; w *= 2) levels += 1;
    c.compose = c.compose / width + levels;
  }
  c.powering = static_cast<double>(k) * frobenius_power_cost(E.field.p);
  return c;
}

}  // namespace

double Engine::frobenius_cost(uint32_t k, const Modulus& M, uint32_t uses) const {
  const FrobeniusCosts c = frobenius_costs(*this, k, M.g->deg, uses);
  return c.powering <= c.compose ? c.powering : c.compose;
}

FrobeniusPower Engine::frobenius_prepare(const Polynomial& h, uint32_t k, const Modulus& M, uint32_t uses) {
  const FrobeniusCosts c = frobenius_costs(*this, k, M.g->deg, uses);
  FrobeniusPower F;
  F.k = k;
  F.by_powering = c.powering <= c.compose;
  if (!F.by_powering) F.table = comp_table_build(h, M, c.m);
  return F;
}

FrobeniusPower Engine::frobenius_prepare_whole(const Polynomial& h, uint32_t k, const Modulus& M, uint32_t uses) {
  const FrobeniusCosts c = frobenius_costs(*this, k, M.g->deg, uses);
  FrobeniusPower F;
  F.k = k;
  F.by_powering = c.powering <= c.compose;
  if (!F.by_powering) F.table = comp_table_build(h, M, comp_steps_whole(M.g->deg, uses, comp_rows16(field)), false);
  return F;
}

void Engine::frobenius_apply(PolyBlock* result, const PolyBlock* g, const FrobeniusPower& F, const Modulus& M) {
  Engine& E = *this;
  if (!F.by_powering) {
    E.poly_compose_table(result, g, F.table, M);
    return;
  }
  poly_copy(result, g);
  for (uint32_t i = 0; i < F.k; ++i) E.poly_powmod(result, result, E.field.p, M);
}

bool Engine::frobenius_batches(const FrobeniusPower& F, const Modulus& M) const {
  return !F.by_powering && split_width() >= 2 && M.g->deg >= comp_split_degree;
}

void Engine::frobenius_apply_here(PolyBlock* result, const PolyBlock* g, const FrobeniusPower& F,
                                  const Modulus& M) {
  if (F.by_powering) {
    frobenius_apply(result, g, F, M);
    return;
  }
  poly_compose_table_here(result, g, F.table, M);
}

}  // namespace kelbo

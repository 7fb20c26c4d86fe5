#include "factor/memory_need.hpp"

#include <algorithm>

#include "engine/context.hpp"
#include "factor/distinct_degree.hpp"
#include "factor/equal_degree.hpp"
#include "factor/square_free.hpp"
#include "engine/engine.hpp"
#include "engine/product.hpp"
#include "gf2/gf2_engine.hpp"
#include "gf2/gf2_modulus.hpp"

namespace kelbo {

uint64_t stage_words(uint32_t D) {
  const uint64_t parsed = uint64_t{D} + 3;  // the polynomial handed to the driver
  return parsed + square_free_words(D) + distinct_degree_words(D) + equal_degree_words(D);
}

uint64_t gf2_factoring_words(uint32_t D) {
  const uint64_t d = D;
  const uint64_t t = ceil_sqrt(D >> 1);
  // A packed polynomial of degree up to D (a fifth more for the pool's size
  // classes, which blocks this small come from).
  const uint64_t packed = block_words<uint64_t>(d / 64 + 2) * 5 / 4;
  // The parsed polynomial and the factors found come and go a coefficient a
  // word: the factors' degrees sum to D, and there are at most D / 2 + 2 of
  // them (irreducibles of degree j number at most 2^j / j).
  uint64_t words = block_words(d + 1);
  words += d + (d / 2 + 2) * block_words(1);
  // The stages' lists and work polynomials, as in stage_words, packed; the
  // moduli of the distinct-degree stage and of a factor the equal-degree
  // stage splits.
  words += 4 * (t + 1) * packed + 12 * packed;
  // The giant steps' Frobenius table (the equal-degree stage keeps none;
  // the interval products' kept factors take the baby steps' blocks).
  words += Gf2Engine::frobenius_table_polys(D) * packed;
  words += 2 * (2 * gf2_modulus_words(D) + packed);
  return words + Gf2Engine::arena_need(D);
}

uint64_t factoring_bytes(uint32_t p, uint32_t D, bool interval_runs) {
  if (p == 2) return gf2_factoring_words(D) * sizeof(uint32_t);
  // The moduli, two Frobenius tables, and the interval products' runs.
  const uint64_t runs = interval_runs ? Engine::interval_runs_words(p, D) : 0;
  const uint64_t held = Engine::modulus_words(D) + 2 * Engine::frobenius_table_words(p, D) + runs;
  return (context_words(p, D) + Engine::arena_need(D, interval_runs) + stage_words(D) + held) * sizeof(uint32_t);
}

uint64_t helper_bytes(uint32_t p, uint32_t D, bool interval_runs) {
  const uint64_t arena = p == 2 ? Gf2Engine::arena_need(D) : Engine::arena_need(D, interval_runs);
  // A round of the distinct-degree stage holds an interval product more per
  // thread besides the round's product and gcd; a composition table, one
  // more leap between chunks per thread (two tables at a time).
  const uint64_t block = block_words(uint64_t{D} + 1);
  const uint64_t leaps = p == 2 ? 0 : 2 * (block + kept_factor_words(D, D + 1));
  return (arena + 3 * block + leaps) * sizeof(uint32_t);
}

}  // namespace kelbo

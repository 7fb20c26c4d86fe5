#include "factor/memory_need.hpp"

#include <algorithm>

#include "engine/context.hpp"
#include "factor/distinct_degree.hpp"
#include "factor/equal_degree.hpp"
#include "factor/square_free.hpp"
#include "engine/engine.hpp"
#include "engine/product.hpp"
#include "gf2/gf2_engine.hpp"

namespace kelbo {

uint64_t stage_words(uint32_t D) {
  const uint64_t parsed = uint64_t{D} + 3;  // the polynomial handed to the driver
  return parsed + square_free_words(D) + distinct_degree_words(D) + equal_degree_words(D);
}

uint64_t factoring_bytes(uint32_t p, uint32_t D) {
  const uint64_t held = Engine::modulus_words(D) + 2 * Engine::frobenius_table_words(D);
  const uint64_t general = context_words(p, D) + Engine::arena_need(D) + stage_words(D) + held;
  if (p != 2) return general * sizeof(uint32_t);
  return std::max(general, Gf2Engine::arena_need(D) + stage_words(D)) * sizeof(uint32_t);
}

uint64_t helper_bytes(uint32_t p, uint32_t D) {
  const uint64_t arena = p == 2 ? Gf2Engine::arena_need(D) : Engine::arena_need(D);
  // A round of the distinct-degree stage holds an interval product more per
  // thread besides the round's product and gcd; a composition table, one
  // more leap between chunks per thread (two tables at a time).
  const uint64_t block = block_words(uint64_t{D} + 1);
  const uint64_t leaps = p == 2 ? 0 : 2 * (block + kept_factor_words(D, D + 1));
  return (arena + 3 * block + leaps) * sizeof(uint32_t);
}

}  // namespace kelbo

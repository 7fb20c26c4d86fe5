// The engine view and the one sizing of the arena, to which every operation
// contributes its need.
#include "engine/engine.hpp"

#include <algorithm>

#include "engine/arena_block.hpp"
#include "engine/frobenius.hpp"
#include "engine/gcd_half.hpp"
#include "engine/product.hpp"
#include "kernels/comp_combine.hpp"
#include "kernels/rem_table.hpp"

namespace kelbo {

Engine::Engine(const Context& c, Workspace& w, uint32_t D, const ViewShare& share)
    : ctx(c), ws(w), field(c.field), kernels(c.kernels), max_degree(D), pool(share.pool), helpers(share.helpers),
      cancel(share.cancel), interval_runs(share.interval_runs), enough(share.enough) {
  arena_reserve(ws.arena, arena_need(D, interval_runs));
}

// Arena words of each operation on degree D, from its own takes and those of
// the operations it calls (products of operands of degree at most D,
// quotients of degree at most D, dividends of degree at most 2D).
uint64_t Engine::arena_need(uint32_t D, bool interval_runs) {
  const uint64_t d = D;
  const uint64_t product = product_scratch_words(D);
  const uint64_t span1 = arena_words(d + 1), span2 = arena_words(2 * d + 1);
  const uint64_t block1 = arena_block_words(d + 1), block2 = arena_block_words(2 * d + 1);
  const uint64_t mul = span2 + product;                                   // aliased destination
  const uint64_t newton = 2 * span2 + product;                            // v^2 and v^2 r
  const uint64_t quotient = span1 + span2 + product;                      // reversed top, product with v
  const uint64_t rem = std::max(block1 + std::max(quotient, span2 + product),  // quotient, its product with g
                                rem_by_spectra_words(D));
  const uint64_t mulmod = block2 + std::max(mul, rem);                    // the product, then its remainder
  const uint64_t build = span1 + newton;                                  // rev(g)
  const uint64_t div_exact = 2 * span1 + std::max(newton, quotient);      // rev(b), its inverse
  const uint64_t gcd = std::max(2 * block1, 2 * arena_words(d + 9));      // the two remainders
  const uint64_t gcd_half = detail::gcd_half_words(d) + product;
  const uint64_t pow = 2 * block1 + mul;                                  // running square, result
  const uint64_t powmod = 2 * block1 + mulmod;  // also x^e: one block and mulmod
  const uint64_t compose =
      arena_words(comp_batch_words(D)) + arena_block_words(d) + mulmod;  // a batch's combinations, accumulator
  const uint64_t runs = interval_runs ? interval_runs_arena_words(D, mulmod) : 0;
  return std::max({mul, quotient, rem, mulmod, build, div_exact, gcd, gcd_half, pow, powmod, compose, runs});
}

uint64_t Engine::modulus_words(uint32_t D) {
  const uint64_t powers = uint64_t{rem_table_max_degree} * rem_table_max_degree;
  return 2 * block_words(uint64_t{D} + 1) + powers + modulus_spectra_words(D);
}

}  // namespace kelbo

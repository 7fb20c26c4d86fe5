// The scratch store of one engine instance, sized for a maximum degree D and
// made once per polynomial text.
#pragma once
#include <cstdint>

#include "field/poly_block.hpp"

namespace kelbo {

// Members in set-up order. `Mul::Scratch` holds what the multiplication policy
// needs of its own: the Karatsuba stack, or the transform tables and buffers.
template <class Mul>
struct Workspace {
  PolyBlock* product_scratch = nullptr;    // 2D + 1: products copied on afterwards
  typename Mul::Scratch mul{};             // the policy's own scratch
  PolyBlock* quotient_reversed = nullptr;  // D + 1
  PolyBlock* quotient_product = nullptr;   // 3D + 1
  PolyBlock* power_square = nullptr;       // 2D + 1
  PolyBlock* power_result = nullptr;       // 2D + 1
  PolyBlock* gcd_work_a = nullptr;         // D + 1
  PolyBlock* gcd_work_b = nullptr;         // D + 1
  uint32_t comp_steps = 0;                 // m = ceil_sqrt(D)
  PolyBlock** comp_table = nullptr;        // m + 1 blocks of D + 1
  PolyBlock* comp_work = nullptr;          // max(2D, D + 2m) + 1
  uint32_t* comp_acc = nullptr;            // m words
  uint32_t max_degree = 0;                 // the D it was made for
};

// Words of karatsuba_scratch for a maximum degree D: 3c + 12 for c = D, D/2,
// D/4, ... down to 1. A Karatsuba step at recursion depth i takes at most the
// i-th term, and only one chain of steps holds scratch at a time.
inline uint64_t karatsuba_scratch_words(uint32_t D) {
  uint64_t words = 0;
  for (uint64_t c = D; c != 0; c >>= 1) words += 3 * c + 12;
  return words;
}

// Words of every member but the policy's scratch, for D (64-bit, no overflow
// for any 32-bit D).
uint64_t workspace_common_words(uint32_t D);

// Bytes that factoring a polynomial of degree D holds at its peak: the
// workspace (with policy_words for the policy's scratch), the parsed text and
// the per-stage lists of the distinct-degree stage, which are of the same
// order as the composition table.
uint64_t factoring_bytes(uint32_t D, uint64_t policy_words);

// Refuses a degree whose working memory exceeds the machine's physical
// memory: prints "Degree %u needs more memory than this machine has!\n" and
// returns false.
bool memory_allows(uint32_t D, uint64_t policy_words);

}  // namespace kelbo

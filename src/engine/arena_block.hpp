// Blocks laid over the scratch arena: temporaries of one operation, given
// back with the arena's mark and never held by a handle.
#pragma once
#include <cstddef>
#include <cstdint>

#include "engine/poly_block.hpp"
#include "kernels/arena.hpp"

namespace kelbo {

// Arena words a block of `capacity` slots of Word takes.
template <class Word = uint32_t>
inline constexpr uint64_t arena_block_words(uint64_t capacity) {
  return arena_words(block_words<Word>(capacity));
}

// A block of `capacity` slots at the top, reference count 1, holding zero.
inline PolyBlock* arena_block(ScratchArena& a, std::size_t capacity) {
  PolyBlock* b = block_place<uint32_t>(arena_take(a, static_cast<std::size_t>(block_words(capacity))), capacity);
  poly_set_constant(b, 0);
  return b;
}

// The same for packed GF(2) words.
inline Gf2Block* arena_gf2_block(ScratchArena& a, std::size_t words) {
  Gf2Block* b =
      block_place<uint64_t>(arena_take(a, static_cast<std::size_t>(block_words<uint64_t>(words))), words);
  b->deg = 0;
  (*b)[0] = 0;
  return b;
}

}  // namespace kelbo

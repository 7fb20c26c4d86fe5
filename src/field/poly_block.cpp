/*
 * Makes, copies and frees polynomial blocks. Heap blocks go through block_place, which also lays
 * blocks over words the caller owns; poly_new and poly_clone wrap theirs in a Polynomial that
 * takes over the initial reference. Only blocks from block_alloc may reach block_free.
 */
#include "field/poly_block.hpp"

#include <cstdio>
#include <cstdlib>
#include <new>

namespace kelbo {

#ifdef KELBO_ROOM_CHECKS
// With room checks the header starts two words into the storage, so index -2 is the word
// block_place wrote first.
std::size_t room_capacity(const PolyBlock* b) { return reinterpret_cast<const uint32_t*>(b)[-2]; }

void room_assert(const PolyBlock* b, std::size_t slots, const char* where) {
  if (room_capacity(b) < slots) {
    std::fprintf(stderr, "%s: block has %zu slots, needs %zu\n", where, room_capacity(b), slots);
    std::abort();
  }
}

void scratch_assert(bool ok, const char* where) {
  if (!ok) {
    std::fprintf(stderr, "%s: scratch bound exceeded\n", where);
    std::abort();
  }
}
#endif

PolyBlock* block_place(uint32_t* words, std::size_t capacity) {
#ifdef KELBO_ROOM_CHECKS
  words[0] = static_cast<uint32_t>(capacity);
#else
  (void)capacity;
#endif
  PolyBlock* b = new (words + block_room_words) PolyBlock;
  b->refs = 1;
  return b;
}

PolyBlock* block_alloc(std::size_t capacity) {
  void* raw = ::operator new(block_words(capacity) * sizeof(uint32_t));
  return block_place(static_cast<uint32_t*>(raw), capacity);
}

// Steps back over the room words to the address operator new returned.
void block_free(PolyBlock* b) { ::operator delete(static_cast<void*>(reinterpret_cast<uint32_t*>(b) - block_room_words)); }

Polynomial poly_new(uint32_t d) {
  // Widened before adding 1, so the largest 32-bit degree does not wrap to zero slots.
  PolyBlock* b = block_alloc(static_cast<std::size_t>(d) + 1);
  poly_set_constant(b, 0);
  return Polynomial(b);
}

Polynomial poly_clone(const PolyBlock* a) {
  PolyBlock* b = block_alloc(static_cast<std::size_t>(a->deg) + 1);
  poly_copy(b, a);
  return Polynomial(b);
}

void poly_copy(PolyBlock* dest, const PolyBlock* src) {
  KELBO_ROOM(dest, static_cast<std::size_t>(src->deg) + 1);
  dest->deg = src->deg;
  if (dest == src) return;
  const uint32_t* s = src->coeffs();
  uint32_t* d = dest->coeffs();
  for (uint32_t i = 0; i <= src->deg; ++i) d[i] = s[i];
}

}  // namespace kelbo

/*
 * Lays a prefix and a header into raw 32-bit words and hands out the header's address, so freeing
 * and capacity checks step back block_prefix_words from the pointer a caller holds. A block taken
 * through a pool goes onto the free list of its size class when freed, and later requests of that
 * class take it from there before the heap is asked. The lists have no lock, so a pool must stay
 * with one thread. poly_new and poly_clone wrap a fresh block, whose count is already 1, in a
 * handle.
 */
#include "engine/poly_block.hpp"

#include <cstdio>
#include <cstdlib>
#include <new>

#include "engine/block_pool.hpp"

namespace kelbo {

namespace {

// The prefix: pool pointer (two words), size class, capacity.
struct Prefix {
  BlockPool* pool;
  // Index of the free list the block returns to; read only when pool is set.
  uint32_t size_class;
  // Counted in slots of the block's own word type, not in 32-bit words.
  uint32_t capacity;
};
static_assert(sizeof(Prefix) == block_prefix_words * sizeof(uint32_t));

Prefix* prefix_of(void* block) { return reinterpret_cast<Prefix*>(static_cast<uint32_t*>(block) - block_prefix_words); }
const Prefix* prefix_of(const void* block) {
  return reinterpret_cast<const Prefix*>(static_cast<const uint32_t*>(block) - block_prefix_words);
}

void* start(uint32_t* storage, BlockPool* pool, uint32_t size_class, std::size_t capacity) {
  Prefix* p = reinterpret_cast<Prefix*>(storage);
  p->pool = pool;
  p->size_class = size_class;
  p->capacity = static_cast<uint32_t>(capacity);
  PolyBlock* b = reinterpret_cast<PolyBlock*>(storage + block_prefix_words);
  b->refs = 1;
  return b;
}

constexpr uint32_t no_class = ~uint32_t{0};

}  // namespace

BlockPool::~BlockPool() { pool_clear(*this); }

void pool_clear(BlockPool& pool) {
  for (void*& head : pool.free) {
    while (head) {
      // The link lies inside the storage about to be deleted, so it is read first. Each list ends
      // null, which lets the pool be cleared again or used further.
      void* next = *static_cast<void**>(head);
      ::operator delete(head);
      head = next;
    }
  }
}

// A placed block must not reach raw_block_free: its null pool would send storage it does not own
// to operator delete.
void* raw_block_place(uint32_t* storage, std::size_t capacity) { return start(storage, nullptr, no_class, capacity); }

void* raw_block_alloc(BlockPool* pool, std::size_t words, std::size_t capacity) {
  if (pool && words <= pool_max_words) {
    const std::size_t c = pool_class_of(words);
    void* storage = pool->free[c];
    if (storage) {
      pool->free[c] = *static_cast<void**>(storage);
    } else {
      // The whole class size is allocated, not just words, since a later and larger request of the
      // same class may be handed this storage.
      storage = ::operator new(pool_class_words(c) * sizeof(uint32_t));
    }
    return start(static_cast<uint32_t*>(storage), pool, static_cast<uint32_t>(c), capacity);
  }
  return start(static_cast<uint32_t*>(::operator new(words * sizeof(uint32_t))), nullptr, no_class, capacity);
}

void raw_block_free(void* block) {
  Prefix* p = prefix_of(block);
  if (p->pool) {
    // The list is looked up before the link is written, because the link overwrites the pool
    // pointer at the front of the prefix.
    void*& head = p->pool->free[p->size_class];
    *reinterpret_cast<void**>(p) = head;
    head = p;
    return;
  }
  ::operator delete(static_cast<void*>(p));
}

std::size_t raw_block_capacity(const void* block) { return prefix_of(block)->capacity; }

#ifdef KELBO_ROOM_CHECKS
void room_assert(const void* b, std::size_t slots, const char* where) {
  if (raw_block_capacity(b) < slots) {
    std::fprintf(stderr, "%s: block has %zu slots, needs %zu\n", where, raw_block_capacity(b), slots);
    std::abort();
  }
}

void sole_assert(uint32_t refs, const char* where) {
  if (refs != 1) {
    std::fprintf(stderr, "%s: a block changed in place has %u handles\n", where, refs);
    std::abort();
  }
}
#endif

Polynomial poly_new(uint32_t d, BlockPool* pool) {
  // Only slot 0 gets a value below; slots 1 to d stay stale until they are written, so raise the
  // degree only after filling them.
  PolyBlock* b = block_alloc(static_cast<std::size_t>(d) + 1, pool);
  poly_set_constant(b, 0);
  return Polynomial(b);
}

Polynomial poly_clone(const PolyBlock* a, BlockPool* pool) {
  PolyBlock* b = block_alloc(static_cast<std::size_t>(a->deg) + 1, pool);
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

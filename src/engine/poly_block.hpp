// Polynomial blocks, the reference-counted handles that share them, and the
// pool a workspace recycles them through.
//
// A block is a two-word header (reference count, degree) and then the words
// of the polynomial. Over GF(p) a word is one coefficient (PolyBlock); over
// GF(2) it packs 64 of them (Gf2Block, whose degree counts bits). The two are
// different types with different handles, so a packed polynomial cannot reach
// code for one coefficient per slot. Slots above the degree are stale and
// never read as coefficients. In front of the header every block keeps the
// pool it returns to (none for heap and arena blocks) and its capacity, which
// builds with room checks assert against; the words stay 8-byte aligned.
//
// Threads: a handle never crosses threads. A block from a workspace's pool is
// made, shared and released on the thread that owns the workspace; other
// threads may only write into a block through a raw pointer while its owner
// waits for them.
#pragma once
#include <cstddef>
#include <cstdint>

#include "kernels/scratch_check.hpp"

namespace kelbo {

struct BlockPool;

// Words (of 32 bits) in front of the header: the pool pointer, the size class
// and the capacity.
inline constexpr std::size_t block_prefix_words = 4;

template <class Word>
struct BlockOf {
  uint32_t refs;  // handles sharing the block (32 bits, so sharing never wraps)
  uint32_t deg;   // the recorded degree; the zero polynomial has degree 0
  Word* coeffs() { return reinterpret_cast<Word*>(reinterpret_cast<uint32_t*>(this) + 2); }
  const Word* coeffs() const { return reinterpret_cast<const Word*>(reinterpret_cast<const uint32_t*>(this) + 2); }
  Word& operator[](std::size_t i) { return coeffs()[i]; }
  Word operator[](std::size_t i) const { return coeffs()[i]; }
};

using PolyBlock = BlockOf<uint32_t>;  // one coefficient of GF(p) per slot
using Gf2Block = BlockOf<uint64_t>;   // 64 coefficients of GF(2) per slot

// 32-bit words a block of `capacity` slots of Word occupies, wherever it is
// laid out.
template <class Word = uint32_t>
inline constexpr uint64_t block_words(uint64_t capacity) {
  return block_prefix_words + 2 + capacity * (sizeof(Word) / sizeof(uint32_t));
}

// The untyped layer under both block types: blocks of `words` 32-bit words in
// all (block_words), laid over given storage or taken from the heap or a pool.
// A new block has reference count 1; degree and slots are unset.
void* raw_block_place(uint32_t* storage, std::size_t capacity);
void* raw_block_alloc(BlockPool* pool, std::size_t words, std::size_t capacity);
void raw_block_free(void* block);
std::size_t raw_block_capacity(const void* block);

template <class Word>
BlockOf<Word>* block_place(uint32_t* storage, std::size_t capacity) {
  return static_cast<BlockOf<Word>*>(raw_block_place(storage, capacity));
}
// A block on the heap (pool null) or from a pool; block_free gives it back
// to where it came from.
template <class Word = uint32_t>
BlockOf<Word>* block_alloc(std::size_t capacity, BlockPool* pool = nullptr) {
  return static_cast<BlockOf<Word>*>(
      raw_block_alloc(pool, static_cast<std::size_t>(block_words<Word>(capacity)), capacity));
}
template <class Word>
void block_free(BlockOf<Word>* b) {
  raw_block_free(b);
}
// The slots a block was made with.
template <class Word>
std::size_t block_capacity(const BlockOf<Word>* b) {
  return raw_block_capacity(b);
}

// Handle on a shared block. Copies share the block and raise its count; the
// last handle to go frees it. There is no empty state to make: only a
// moved-from handle holds no block. A const handle gives const access.
template <class Block>
class Handle {
 public:
  Handle() = delete;
  explicit Handle(Block* b) : block_(b) {}
  Handle(const Handle& o) : block_(o.block_) {
    if (block_) ++block_->refs;
  }
  Handle(Handle&& o) noexcept : block_(o.block_) { o.block_ = nullptr; }
  Handle& operator=(const Handle& o) {
    Block* b = o.block_;  // o may be this handle itself
    if (b) ++b->refs;
    release();
    block_ = b;
    return *this;
  }
  Handle& operator=(Handle&& o) noexcept {
    if (this != &o) {
      release();
      block_ = o.block_;
      o.block_ = nullptr;
    }
    return *this;
  }
  ~Handle() { release(); }

  Block* get() { return block_; }
  const Block* get() const { return block_; }
  Block* operator->() { return block_; }
  const Block* operator->() const { return block_; }
  auto& operator[](std::size_t i) { return block_->coeffs()[i]; }
  auto operator[](std::size_t i) const { return block_->coeffs()[i]; }
  uint32_t deg() const { return block_->deg; }

  // Drops this handle's share; the handle holds no block afterwards.
  void release() {
    if (block_ && --block_->refs == 0) block_free(block_);
    block_ = nullptr;
  }

 private:
  Block* block_;
};

using Polynomial = Handle<PolyBlock>;
using Gf2Poly = Handle<Gf2Block>;

// A new block of capacity d + 1 holding the zero polynomial, on the heap or
// from a pool.
Polynomial poly_new(uint32_t d, BlockPool* pool = nullptr);
// A new block of capacity deg a + 1 with a's degree and coefficients.
Polynomial poly_clone(const PolyBlock* a, BlockPool* pool = nullptr);
inline Polynomial poly_clone(const Polynomial& a, BlockPool* pool = nullptr) { return poly_clone(a.get(), pool); }
// dest := src (degree and coefficients 0..deg src); dest needs deg src + 1
// slots and may be src. Allocates nothing.
void poly_copy(PolyBlock* dest, const PolyBlock* src);

inline bool poly_is_zero(const PolyBlock* a) { return a->deg == 0 && (*a)[0] == 0; }
inline void poly_set_constant(PolyBlock* dest, uint32_t c) {
  dest->deg = 0;
  (*dest)[0] = c;
}
// The degree of a once its zero top coefficients are left out (0 for zero).
inline uint32_t poly_trimmed_degree(const PolyBlock* a) {
  uint32_t d = a->deg;
  while (d > 0 && (*a)[d] == 0) --d;
  return d;
}

// Room checks. With KELBO_ROOM_CHECKS the arithmetic asserts that a
// destination has the room it is about to use; release builds carry none of
// this.
// KELBO_SOLE(handle): a handle about to be changed in place is the only one
// on its block, so no other holder sees the change.
#ifdef KELBO_ROOM_CHECKS
void room_assert(const void* block, std::size_t slots, const char* where);
void sole_assert(uint32_t refs, const char* where);
#define KELBO_ROOM(b, slots) ::kelbo::room_assert((b), (slots), __func__)
#define KELBO_SOLE(h) ::kelbo::sole_assert((h).get()->refs, __func__)
#else
#define KELBO_ROOM(b, slots) ((void)0)
#define KELBO_SOLE(h) ((void)0)
#endif

}  // namespace kelbo

// Small blocks recycled through free lists, one list per size class, so that
// the stages' many short-lived polynomials cost no trip through the general
// allocator. A pool belongs to one workspace and so to one thread; larger
// blocks, where the allocator's cost is nothing beside the work on them, come
// from the heap.
#pragma once
#include <cstddef>
#include <cstdint>

namespace kelbo {

// Classes of 16, 20, 24, 28, 32, 40, ... words (four to each doubling, so a
// block wastes at most a fifth of its class) up to pool_max_words.
inline constexpr std::size_t pool_classes = 29;
inline constexpr std::size_t pool_max_words = 2048;

inline constexpr std::size_t pool_class_words(std::size_t c) { return (4 + c % 4) << (c / 4 + 2); }

// The smallest class that holds `words` words (at most pool_max_words).
inline std::size_t pool_class_of(std::size_t words) {
  if (words <= 16) return 0;
  const std::size_t w = words - 1;
  const std::size_t shift = static_cast<std::size_t>(63 - __builtin_clzll(w)) - 2;
  return (shift - 2) * 4 + (w >> shift) - 3;
}

struct BlockPool {
  void* free[pool_classes] = {};  // each free block's first word links to the next

  BlockPool() = default;
  BlockPool(const BlockPool&) = delete;
  BlockPool& operator=(const BlockPool&) = delete;
  ~BlockPool();
};

// Gives every block on the free lists back to the heap.
void pool_clear(BlockPool& pool);

}  // namespace kelbo

#include "kernels/arena.hpp"

#include <cstdio>
#include <cstdlib>
#include <new>

namespace kelbo {

uint32_t* arena_take(ScratchArena& a, std::size_t n) {
  const std::size_t used = static_cast<std::size_t>(arena_words(n));
  if (used > a.size - a.top) {
    std::fprintf(stderr, "scratch arena exceeded: %zu words in use, %zu more asked, %zu in all\n", a.top, used,
                 a.size);
    std::abort();
  }
  uint32_t* w = a.words + a.top;
  a.top += used;
  return w;
}

void arena_reserve(ScratchArena& a, uint64_t words) {
  a.top = 0;
  // A smaller need keeps the arena, unless it would hold far more than it
  // uses from now on.
  const bool oversized = a.size > (uint64_t{1} << 20) && a.size / 8 > words;
  if (words <= a.size && !oversized) return;
  arena_free(a);
  const std::size_t n = static_cast<std::size_t>(arena_words(words));
  a.words = static_cast<uint32_t*>(::operator new(n * sizeof(uint32_t), std::align_val_t{64}));
  a.size = n;
}

void arena_free(ScratchArena& a) {
  if (a.words) ::operator delete(a.words, std::align_val_t{64});
  a = {};
}

}  // namespace kelbo

// The scratch arena: one stack of 32-bit words that every operation takes its
// temporaries from and gives them back to when it returns. It is sized once
// per polynomial from the needs each operation declares, so no operation
// allocates while factoring.
#pragma once
#include <cstddef>
#include <cstdint>


namespace kelbo {

// Every take starts on a 64-byte line, which the vector kernels like.
inline constexpr uint64_t arena_align_words = 16;

struct ScratchArena {
  uint32_t* words = nullptr;
  std::size_t size = 0;  // words in all
  std::size_t top = 0;   // words in use
};

// Words one take of n words uses up, alignment included.
inline constexpr uint64_t arena_words(uint64_t n) { return (n + arena_align_words - 1) / arena_align_words * arena_align_words; }

// n words at the top; the arena must have them (it aborts otherwise, since
// its size is computed from the same needs as every take).
uint32_t* arena_take(ScratchArena& a, std::size_t n);

// Gives back everything taken after it was made, when it goes out of scope.
class ArenaMark {
 public:
  explicit ArenaMark(ScratchArena& a) : arena_(a), top_(a.top) {}
  ~ArenaMark() { arena_.top = top_; }
  ArenaMark(const ArenaMark&) = delete;
  ArenaMark& operator=(const ArenaMark&) = delete;

 private:
  ScratchArena& arena_;
  std::size_t top_;
};

// Makes the arena hold at least `words` words, empty. A larger arena is kept
// unless it is many times the need.
void arena_reserve(ScratchArena& a, uint64_t words);
void arena_free(ScratchArena& a);

}  // namespace kelbo

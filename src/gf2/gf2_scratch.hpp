// Scratch for the packed engine: the arena counts 32-bit words, the packed
// polynomials take 64-bit ones.
#pragma once
#include <cstddef>
#include <cstdint>

#include "kernels/arena.hpp"

namespace kelbo {

// n 64-bit words from the top of the arena (its takes are 64-byte aligned).
inline uint64_t* gf2_take(ScratchArena& a, std::size_t n) { return reinterpret_cast<uint64_t*>(arena_take(a, 2 * n)); }

// Arena words one take of n 64-bit words uses up.
inline constexpr uint64_t gf2_arena_words(uint64_t n) { return arena_words(2 * n); }

}  // namespace kelbo

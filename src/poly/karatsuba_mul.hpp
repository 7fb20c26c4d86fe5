// The default multiplication policy: the small-degree kernel and Karatsuba
// recursion on a stack of scratch words.
#pragma once
#include <cstddef>
#include <cstdint>

namespace kelbo {

struct KaratsubaMul {
  struct Scratch {
    uint32_t* karatsuba_scratch = nullptr;  // the stack's words
    std::size_t words = 0;                  // its size
    std::size_t top = 0;                    // words in use
  };
};

}  // namespace kelbo

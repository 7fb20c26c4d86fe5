// Where a forward transform starts, the same in every kernel form. An operand
// that fills at most half of a block leaves the top level of that block with
// nothing to do: (x, 0) splits into (x, x) whatever the twiddle, and an
// operand within the first of the three blocks of a length 3M gives all three
// the same words. So the converted operand, padded to B words, is copied into
// every block of B words and the transform starts at the level of blocks of
// B; blocks stay at least 16 words long, so the vector kernels take them.
#pragma once
#include <cstdint>

namespace kelbo {

// The length of the blocks the families split: M for N = 3M, else N.
inline uint64_t tf_block_length(uint64_t N) { return N % 3 == 0 ? N / 3 : N; }

struct TfSpread {
  uint64_t M = 0;         // the length of a family's block
  uint32_t families = 1;  // 3 for N = 3M
  bool radix3 = false;    // the three-point layer runs (N = 3M and la > M)
  uint64_t B = 0;         // the blocks the levels start from, M / 2^level words
  uint64_t level = 0;
};

inline TfSpread tf_spread(uint64_t N, uint64_t la) {
  TfSpread s;
  s.M = tf_block_length(N);
  s.families = s.M == N ? 1 : 3;
  s.radix3 = s.families == 3 && la > s.M;
  s.B = s.M;
  if (!s.radix3) {
    while (s.B / 2 >= 16 && la <= s.B / 2) {
      s.B /= 2;
      ++s.level;
    }
  }
  return s;
}

}  // namespace kelbo

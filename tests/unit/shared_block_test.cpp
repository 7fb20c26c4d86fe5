// A block shared by more handles than a 16-bit count can hold must live until
// its last handle goes. Run under valgrind (tests/memcheck/run.sh) or a
// sanitizer build, an early free shows up as an invalid read as well.
#include <gtest/gtest.h>

#include <vector>

#include "factor/factor_list.hpp"
#include "kernels/field.hpp"
#include "engine/block_pool.hpp"
#include "engine/poly_block.hpp"

namespace {

using kelbo::Polynomial;

constexpr std::size_t kShares = 70000;  // above 65535, and 70001 mod 2^16 = 4465

bool holds_cubic(const Polynomial& a) { return a.deg() == 3 && a[0] == 4 && a[1] == 0 && a[2] == 2 && a[3] == 1; }

Polynomial cubic() {
  Polynomial a = kelbo::poly_new(3);
  a->deg = 3;
  a[0] = 4;
  a[1] = 0;
  a[2] = 2;
  a[3] = 1;
  return a;
}

TEST(SharedBlock, CountPassesSixteenBitsWithoutWrapping) {
  Polynomial a = cubic();
  std::vector<Polynomial> copies(kShares, a);
  EXPECT_EQ(a->refs, kShares + 1);
  // A wrapped count would reach zero after 4465 of these releases and free
  // the block under the remaining handles.
  for (std::size_t i = 0; i < kShares / 2; ++i) copies[i].release();
  EXPECT_EQ(a->refs, kShares - kShares / 2 + 1);
  a.release();
  for (std::size_t i = kShares / 2; i + 1 < kShares; ++i) copies[i].release();
  ASSERT_EQ(copies.back()->refs, 1u);
  EXPECT_TRUE(holds_cubic(copies.back()));
}

TEST(SharedBlock, FactorListEntriesSharingOneFactorKeepIt) {
  kelbo::FactorList list;
  {
    Polynomial a = cubic();
    for (std::size_t i = 0; i < kShares; ++i) list.push_back({1, a});
  }
  EXPECT_EQ(list.front().poly->refs, kShares);
  list.erase(list.begin() + 10, list.end());  // drops 69990 shares at once
  EXPECT_EQ(list.front().poly->refs, 10u);
  for (const auto& e : list) EXPECT_TRUE(holds_cubic(e.poly));
}

// A block of a workspace's pool goes back to its free list at its last
// release only, and the next block of its size class reuses it.
TEST(SharedBlock, PoolBlockReturnsAtItsLastRelease) {
  kelbo::BlockPool pool;
  std::vector<Polynomial> holders;
  const kelbo::PolyBlock* first = nullptr;
  {
    Polynomial a = kelbo::poly_new(3, &pool);
    first = a.get();
    a->deg = 3;
    a[0] = 4;
    a[1] = 0;
    a[2] = 2;
    a[3] = 1;
    holders.assign(kShares, a);
  }
  ASSERT_EQ(holders.front()->refs, kShares);
  {
    // While shared, the block is not free: a new one of the same size is another.
    Polynomial b = kelbo::poly_new(3, &pool);
    EXPECT_NE(b.get(), first);
  }
  holders.erase(holders.begin() + 1, holders.end());
  EXPECT_EQ(holders[0]->refs, 1u);
  EXPECT_TRUE(holds_cubic(holders[0]));
  holders.clear();
  // The freed blocks are reused, the last freed first.
  Polynomial c = kelbo::poly_new(3, &pool);
  EXPECT_EQ(c.get(), first);
}

}  // namespace

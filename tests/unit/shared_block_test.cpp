// A block shared by more handles than a 16-bit count can hold must live until
// its last handle goes. Run under valgrind (tests/memcheck/run.sh) or a
// sanitizer build, an early free shows up as an invalid read as well.
#include <gtest/gtest.h>

#include <vector>

#include "factor/factor_list.hpp"
#include "field/field.hpp"
#include "field/poly_block.hpp"
#include "poly/engine.hpp"
#include "fft/karatsuba_mul.hpp"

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

TEST(SharedBlock, EngineConstantOutlivesTheEngineWhileShared) {
  std::vector<Polynomial> holders;
  {
    kelbo::Engine<kelbo::KaratsubaMul> e;
    ASSERT_TRUE(e.workspace_init(kelbo::field_make(5), 4, {}));
    holders.assign(kShares, e.x);
  }  // the engine gives up its own share only
  ASSERT_EQ(holders.front()->refs, kShares);
  holders.erase(holders.begin() + 1, holders.end());
  EXPECT_EQ(holders[0]->refs, 1u);
  EXPECT_EQ(holders[0].deg(), 1u);
  EXPECT_EQ(holders[0][0], 0u);
  EXPECT_EQ(holders[0][1], 1u);
}

}  // namespace

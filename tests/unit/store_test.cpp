// The polynomial block, its shared handle, and the workspace each engine sets
// up and releases for a maximum degree.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "kernels/arena.hpp"
#include "live_blocks.hpp"
#include "kernels/mul_karatsuba.hpp"
#include "service/memory_budget.hpp"
#include "service/memory_limit.hpp"
#include "factor/memory_need.hpp"
#include "support/engines.hpp"

namespace {

using kelbo::poly_clone;
using kelbo::poly_copy;
using kelbo::poly_new;
using support::block_of;
using support::PolyBlock;
using support::Polynomial;
using support::recorded;
using unit::live_watched;

// Every block remembers the capacity it was made with.
#define EXPECT_CAPACITY(block, slots) EXPECT_EQ(kelbo::block_capacity(block), std::size_t{slots})

TEST(PolyNew, DegreeZeroGivesOneSlotHoldingZero) {
  support::use_prime(7);
  Polynomial a = poly_new(0);
  EXPECT_EQ(a->refs, 1u);
  EXPECT_EQ(a.deg(), 0u);
  EXPECT_EQ(a[0], 0u);
  EXPECT_CAPACITY(a.get(), 1);
  Polynomial b = poly_new(9);
  EXPECT_EQ(recorded(b.get()), (naive::Poly{0}));
  EXPECT_CAPACITY(b.get(), 10);
}

TEST(PolyClone, TakesExactlyTheRecordedDegree) {
  support::use_prime(7);
  Polynomial big = block_of({1, 2, 3, 4}, 10);
  Polynomial c = poly_clone(big);
  EXPECT_NE(c.get(), big.get());
  EXPECT_EQ(c->refs, 1u);
  EXPECT_EQ(big->refs, 1u);
  EXPECT_EQ(recorded(c.get()), (naive::Poly{1, 2, 3, 4}));
  EXPECT_CAPACITY(c.get(), 4);
  c[0] = 6;  // a deep copy: the source keeps its value
  EXPECT_EQ(big[0], 1u);

  // An untrimmed block is cloned as recorded.
  Polynomial untrimmed = block_of({5, 0, 0});
  EXPECT_EQ(recorded(poly_clone(untrimmed).get()), (naive::Poly{5, 0, 0}));
}

TEST(PolyCopy, WritesDegreeAndCoefficientsIntoTheExistingBlock) {
  support::use_prime(7);
  Polynomial src = block_of({3, 1, 4});
  Polynomial dest = block_of({6, 6, 6, 6, 6, 6});
  PolyBlock* before = dest.get();
  poly_copy(dest.get(), src.get());
  EXPECT_EQ(dest.get(), before);
  EXPECT_EQ(recorded(dest.get()), (naive::Poly{3, 1, 4}));
  EXPECT_EQ(dest->refs, 1u);
  EXPECT_EQ(src->refs, 1u);
  poly_copy(src.get(), src.get());
  EXPECT_EQ(recorded(src.get()), (naive::Poly{3, 1, 4}));
}

// Blocks of this capacity take 4004 bytes, a size no other allocation here
// has, so live_watched() counts exactly the live blocks of this capacity.
constexpr uint32_t kCountedCapacity = 999;

Polynomial counted_block() {
  Polynomial b = poly_new(kCountedCapacity - 1);
  b[0] = 42;
  return b;
}

class SharedHandle : public ::testing::Test {
 protected:
  void SetUp() override {
    support::use_prime(7);
    unit::watch_allocations_of(kelbo::block_words(kCountedCapacity) * sizeof(uint32_t));
  }
  void TearDown() override { unit::watch_allocations_of(0); }
};

TEST_F(SharedHandle, BlockOfTwoHandlesIsFreedAtTheSecondRelease) {
  {
    Polynomial a = counted_block();
    EXPECT_EQ(live_watched(), 1);
    {
      Polynomial b = a;
      EXPECT_EQ(b.get(), a.get());
      EXPECT_EQ(a->refs, 2u);
    }
    EXPECT_EQ(live_watched(), 1);
    EXPECT_EQ(a->refs, 1u);
    EXPECT_EQ(a[0], 42u);
  }
  EXPECT_EQ(live_watched(), 0);
}

TEST_F(SharedHandle, AssignmentSharesTheNewBlockAndReleasesTheOld) {
  {
    Polynomial a = counted_block();
    Polynomial b = counted_block();  // b's own block goes with the assignment
    EXPECT_EQ(live_watched(), 2);
    b = a;
    EXPECT_EQ(live_watched(), 1);
    EXPECT_EQ(b.get(), a.get());
    EXPECT_EQ(a->refs, 2u);
  }
  EXPECT_EQ(live_watched(), 0);
}

TEST_F(SharedHandle, SelfAssignmentKeepsTheBlockAndItsCount) {
  {
    Polynomial a = counted_block();
    PolyBlock* block = a.get();
    Polynomial& alias = a;
    a = alias;
    EXPECT_EQ(a.get(), block);
    ASSERT_NE(a.get(), nullptr);
    EXPECT_EQ(a->refs, 1u);
    EXPECT_EQ(a[0], 42u);
  }
  EXPECT_EQ(live_watched(), 0);
}

TEST_F(SharedHandle, MoveHandsTheBlockOverWithoutTouchingTheCount) {
  {
    Polynomial a = counted_block();
    PolyBlock* block = a.get();
    Polynomial b(std::move(a));
    EXPECT_EQ(b.get(), block);
    EXPECT_EQ(a.get(), nullptr);
    EXPECT_EQ(b->refs, 1u);
    Polynomial c = counted_block();  // freed by the move assignment
    c = std::move(b);
    EXPECT_EQ(live_watched(), 1);
    EXPECT_EQ(b.get(), nullptr);
    EXPECT_EQ(c.get(), block);
    EXPECT_EQ(c->refs, 1u);
    Polynomial& alias = c;
    c = std::move(alias);  // self-move keeps the block
    EXPECT_EQ(c.get(), block);
  }
  EXPECT_EQ(live_watched(), 0);
}

TEST_F(SharedHandle, MoreThan65535SharesDoNotFreeTheBlockEarly) {
  Polynomial a = counted_block();
  std::vector<Polynomial> shares;
  shares.reserve(70000);
  for (int i = 0; i < 70000; ++i) shares.push_back(a);
  EXPECT_EQ(a->refs, 70001u);
  shares.clear();
  EXPECT_EQ(live_watched(), 1);
  EXPECT_EQ(a->refs, 1u);
  EXPECT_EQ(a[0], 42u);
  a.release();
  EXPECT_EQ(live_watched(), 0);
}

// Every take of the arena is given back when its mark goes, and blocks laid
// out in it know their capacity like heap blocks.
TEST(ScratchArena, MarksGiveBackWhatWasTakenAfterThem) {
  kelbo::ScratchArena arena;
  kelbo::arena_reserve(arena, 1000);
  ASSERT_GE(arena.size, 1000u);
  {
    kelbo::ArenaMark outer(arena);
    uint32_t* a = kelbo::arena_take(arena, 3);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(a) % 64, 0u);
    {
      kelbo::ArenaMark inner(arena);
      PolyBlock* b = kelbo::arena_block(arena, 40);
      EXPECT_EQ(recorded(b), (naive::Poly{0}));
      EXPECT_CAPACITY(b, 40);
      EXPECT_EQ(arena.top, kelbo::arena_words(3) + kelbo::arena_block_words(40));
    }
    EXPECT_EQ(arena.top, kelbo::arena_words(3));
  }
  EXPECT_EQ(arena.top, 0u);
  // A smaller need keeps the storage.
  uint32_t* words = arena.words;
  kelbo::arena_reserve(arena, 10);
  EXPECT_EQ(arena.words, words);
  kelbo::arena_free(arena);
  EXPECT_EQ(arena.words, nullptr);
}

TEST(ScratchArenaDeathTest, TakingMoreThanItHoldsAborts) {
  kelbo::ScratchArena arena;
  kelbo::arena_reserve(arena, 32);
  EXPECT_DEATH(kelbo::arena_take(arena, arena.size + 1), "scratch arena exceeded");
  kelbo::arena_free(arena);
}


TEST(ContextTest, ConstantsAndTablesForSeveralDegrees) {
  for (uint32_t D : {0u, 1u, 5u, 100u, 1000u, 7u}) {
    SCOPED_TRACE("D = " + std::to_string(D));
    const auto ctx = kelbo::context_build(3, D, kelbo::cpu_probe());
    EXPECT_EQ(ctx->field.p, 3u);
    EXPECT_EQ(ctx->max_degree, D);
    EXPECT_EQ(recorded(ctx->zero), (naive::Poly{0}));
    EXPECT_EQ(recorded(ctx->one), (naive::Poly{1}));
    EXPECT_EQ(recorded(ctx->x), (naive::Poly{0, 1}));
    // Transform tables only where a product reaches the transform.
    EXPECT_EQ(ctx->tables.storage.empty(), D < 100) << D;
    kelbo::Workspace ws;
    kelbo::Engine e(*ctx, ws, D);
    EXPECT_GE(ws.arena.size, kelbo::Engine::arena_need(D));
    EXPECT_EQ(ws.arena.top, 0u);
  }
}

// A context serves its field at its degree and below, with the kernels it
// was built for; another field, a larger degree or other kernels need a new
// one.
TEST(ContextTest, ServesItsFieldUpToItsDegree) {
  const kelbo::CpuFeatures cpu = kelbo::cpu_probe();
  const auto ctx = kelbo::context_build(65521, 500, cpu);
  EXPECT_TRUE(kelbo::context_serves(*ctx, 65521, 500, cpu));
  EXPECT_TRUE(kelbo::context_serves(*ctx, 65521, 0, cpu));
  EXPECT_FALSE(kelbo::context_serves(*ctx, 65521, 501, cpu));
  EXPECT_FALSE(kelbo::context_serves(*ctx, 65519, 10, cpu));
  kelbo::CpuFeatures other = cpu;
  other.avx2 = !other.avx2;
  EXPECT_FALSE(kelbo::context_serves(*ctx, 65521, 10, other));
}

// The arena grows with the degree: a few words per coefficient, the
// composition's combinations, and from the interval runs' degree on the
// runs' spectra (up to 17 of 3 words a point, of cyclic lengths below 8D/3:
// 136 words per coefficient).
TEST(WorkspaceTest, ArenaNeedGrowsLinearly) {
  using E = kelbo::Engine;
  uint64_t last = 0;
  for (uint32_t D : {0u, 1u, 2u, 10u, 100u, 1000u, 10000u, 100000u}) {
    const uint64_t need = E::arena_need(D);
    EXPECT_GE(need, last) << "D = " << D;
    const uint64_t table = (kelbo::ceil_sqrt(D) + 1) * (uint64_t{D} + 32);
    EXPECT_LE(need, 200 * uint64_t{D} + 2 * table + 4096) << "D = " << D;
    last = need;
  }
  EXPECT_GT(kelbo::factoring_bytes(2147483647, 0xFFFFFFFFu), uint64_t{1} << 36);
  EXPECT_FALSE(kelbo::memory_fits(kelbo::factoring_bytes(2, 0xFFFFFFFFu), kelbo::process_memory_limit().bytes));
  EXPECT_TRUE(kelbo::memory_fits(kelbo::factoring_bytes(2, 1000), kelbo::process_memory_limit().bytes));
}

// The interval runs go only where their memory is to spare beside the least
// a factorization needs, on every thread; below their degree they add none.
TEST(WorkspaceTest, IntervalRunsOnlyWhereTheirMemoryFits) {
  const uint32_t p = 65521, D = 10000;
  const uint64_t least = kelbo::factoring_bytes(p, D), runs = kelbo::factoring_bytes(p, D, true);
  ASSERT_GT(runs, least);
  EXPECT_GT(kelbo::helper_bytes(p, D, true), kelbo::helper_bytes(p, D));
  EXPECT_FALSE(kelbo::interval_runs_fit(p, D, 0, least));
  EXPECT_TRUE(kelbo::interval_runs_fit(p, D, 0, runs));
  EXPECT_FALSE(kelbo::interval_runs_fit(p, D, 1, runs));
  EXPECT_TRUE(kelbo::interval_runs_fit(p, D, 1, runs + kelbo::helper_bytes(p, D, true)));
  EXPECT_TRUE(kelbo::interval_runs_fit(p, D, 7, 0));  // no limit known: the 4 GiB budget
  EXPECT_EQ(kelbo::factoring_bytes(p, 500, true), kelbo::factoring_bytes(p, 500));
}

TEST(KaratsubaScratch, NoneBelowTheSchoolbookCutoff) {
  EXPECT_EQ(kelbo::karatsuba_scratch_words(0), 0u);
  EXPECT_EQ(kelbo::karatsuba_scratch_words(96), 0u);
  EXPECT_GT(kelbo::karatsuba_scratch_words(97), 0u);
  EXPECT_LE(kelbo::karatsuba_scratch_words(100000), 5 * uint64_t{100000});
}

}  // namespace

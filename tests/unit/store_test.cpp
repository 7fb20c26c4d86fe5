// The polynomial block, its shared handle, and the workspace each engine sets
// up and releases for a maximum degree.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "engine_support.hpp"
#include "field/workspace.hpp"
#include "live_blocks.hpp"

namespace {

using kelbo::poly_clone;
using kelbo::poly_copy;
using kelbo::poly_new;
using unit::block_of;
using unit::live_watched;
using unit::PolyBlock;
using unit::Polynomial;
using unit::recorded;

#ifdef KELBO_ROOM_CHECKS
// Dies with the block's recorded capacity in the message, which the caller
// matches; only builds with room checks remember capacities.
#define EXPECT_CAPACITY(block, slots)                                                                      \
  EXPECT_DEATH(kelbo::room_assert((block), std::numeric_limits<std::size_t>::max(), "probe"),             \
               "probe: block has " + std::to_string(slots) + " slots")
#else
#define EXPECT_CAPACITY(block, slots) ((void)(block), (void)(slots))
#endif

TEST(PolyNew, DegreeZeroGivesOneSlotHoldingZero) {
  kelbo::field_set_prime(7);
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
  kelbo::field_set_prime(7);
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
  kelbo::field_set_prime(7);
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
    kelbo::field_set_prime(7);
    unit::watch_allocations_of((kCountedCapacity + 2) * sizeof(uint32_t));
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

TEST(SharedHandleDeathTest, DefaultConstructionIsFatal) {
  EXPECT_EXIT({ Polynomial p; }, ::testing::ExitedWithCode(0),
              "Fatal error, terminating: Default constructor for polynomial called!");
}

TEST(WorkspaceSizes, KaratsubaScratchWords) {
  struct Row {
    uint32_t D;
    uint64_t words;
  };
  // 3c + 12 summed over c = D, D/2, ..., 1.
  const Row rows[] = {{0, 0}, {1, 15}, {2, 33}, {5, 60}, {100, 675}, {1024, 3 * 2047 + 12 * 11}};
  for (const Row& r : rows) EXPECT_EQ(kelbo::karatsuba_scratch_words(r.D), r.words) << "D = " << r.D;
  EXPECT_EQ(kelbo::karatsuba_scratch_words(0xFFFFFFFFu), 3 * (uint64_t{0x1FFFFFFFEu} - 32) + 12 * 32);
}

template <class E>
class WorkspaceTest : public ::testing::Test {};
TYPED_TEST_SUITE(WorkspaceTest, unit::Engines, unit::EngineName);

// Every member of the engine's workspace and its constants hold nothing.
template <class E>
void expect_all_empty() {
  const auto& ws = E::ws;
  EXPECT_EQ(ws.product_scratch, nullptr);
  EXPECT_EQ(ws.quotient_reversed, nullptr);
  EXPECT_EQ(ws.quotient_product, nullptr);
  EXPECT_EQ(ws.power_square, nullptr);
  EXPECT_EQ(ws.power_result, nullptr);
  EXPECT_EQ(ws.gcd_work_a, nullptr);
  EXPECT_EQ(ws.gcd_work_b, nullptr);
  EXPECT_EQ(ws.comp_table, nullptr);
  EXPECT_EQ(ws.comp_work, nullptr);
  EXPECT_EQ(ws.comp_acc, nullptr);
  EXPECT_EQ(E::zero.get(), nullptr);
  EXPECT_EQ(E::one.get(), nullptr);
  EXPECT_EQ(E::x.get(), nullptr);
  if constexpr (unit::is_karatsuba<E>) {
    EXPECT_EQ(ws.mul.karatsuba_scratch, nullptr);
  } else {
    EXPECT_EQ(ws.mul.ntt_roots, nullptr);
    EXPECT_EQ(ws.mul.ntt_inverse_roots, nullptr);
    EXPECT_EQ(ws.mul.ntt_buffer_a, nullptr);
    EXPECT_EQ(ws.mul.ntt_buffer_b, nullptr);
  }
}

TYPED_TEST(WorkspaceTest, InitAndReleaseForSeveralDegrees) {
  using E = TypeParam;
  struct Row {
    uint32_t D, m;
  };
  const Row rows[] = {{0, 1}, {1, 1}, {5, 3}, {100, 10}, {1000, 32}};
  kelbo::field_set_prime(3);
  expect_all_empty<E>();
  for (const Row& r : rows) {
    SCOPED_TRACE("D = " + std::to_string(r.D));
    ASSERT_TRUE(E::workspace_init(r.D));
    const auto& ws = E::ws;
    EXPECT_EQ(recorded(E::zero.get()), (naive::Poly{0}));
    EXPECT_EQ(recorded(E::one.get()), (naive::Poly{1}));
    EXPECT_EQ(recorded(E::x.get()), (naive::Poly{0, 1}));
    EXPECT_EQ(ws.comp_steps, r.m);
    ASSERT_NE(ws.comp_table, nullptr);
    for (uint32_t i = 0; i <= r.m; ++i) EXPECT_NE(ws.comp_table[i], nullptr) << i;
    EXPECT_NE(ws.comp_acc, nullptr);
    EXPECT_NE(ws.product_scratch, nullptr);
    EXPECT_NE(ws.comp_work, nullptr);
    if constexpr (unit::is_karatsuba<E>) {
      EXPECT_EQ(ws.mul.words, kelbo::karatsuba_scratch_words(r.D));
      EXPECT_EQ(ws.mul.top, 0u);
      EXPECT_EQ(ws.mul.karatsuba_scratch == nullptr, r.D == 0);
    } else {
      // No transform tables for constants.
      EXPECT_EQ(ws.mul.ntt_roots == nullptr, r.D == 0);
      EXPECT_EQ(ws.mul.ntt_buffer_b == nullptr, r.D == 0);
    }
    E::workspace_release();
    expect_all_empty<E>();
  }
}

#ifdef KELBO_ROOM_CHECKS
TYPED_TEST(WorkspaceTest, BlockCapacitiesFollowTheMaximumDegree) {
  using E = TypeParam;
  struct Row {
    uint32_t D, m, comp_work;
  };
  const Row rows[] = {{0, 1, 3}, {5, 3, 12}, {100, 10, 201}};
  kelbo::field_set_prime(3);
  for (const Row& r : rows) {
    SCOPED_TRACE("D = " + std::to_string(r.D));
    unit::WorkspaceScope<E> scope(3, r.D);
    ASSERT_TRUE(scope.ok());
    const auto& ws = E::ws;
    const uint32_t D = r.D;
    EXPECT_CAPACITY(E::zero.get(), 1);
    EXPECT_CAPACITY(E::one.get(), 1);
    EXPECT_CAPACITY(E::x.get(), 2);
    EXPECT_CAPACITY(ws.product_scratch, 2 * D + 1);
    EXPECT_CAPACITY(ws.quotient_reversed, D + 1);
    EXPECT_CAPACITY(ws.quotient_product, 3 * D + 1);
    EXPECT_CAPACITY(ws.power_square, 2 * D + 1);
    EXPECT_CAPACITY(ws.power_result, 2 * D + 1);
    EXPECT_CAPACITY(ws.gcd_work_a, D + 1);
    EXPECT_CAPACITY(ws.gcd_work_b, D + 1);
    EXPECT_CAPACITY(ws.comp_table[0], D + 1);
    EXPECT_CAPACITY(ws.comp_table[r.m], D + 1);
    EXPECT_CAPACITY(ws.comp_work, r.comp_work);
  }
}
#endif

TEST(FftWorkspace, RefusedFieldLeavesEveryMemberEmpty) {
  {
    unit::WorkspaceScope<unit::FEngine> accepted(991, 1000);  // 991^2 * 2048 <= 2013265921
    EXPECT_TRUE(accepted.ok());
  }
  ::testing::internal::CaptureStderr();
  unit::WorkspaceScope<unit::FEngine> refused(997, 1000);
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_FALSE(refused.ok());
  EXPECT_EQ(err, "Primal FFT works only when (field characteristic)^2 * maxdeg <= 2013265921!\n");
  expect_all_empty<unit::FEngine>();
}

// A degree whose transform would exceed 2^27 points is refused with the size
// limit, however far above the limit it lies.
TEST(FftWorkspace, DegreeBeyondTheTransformLimitGetsTheSizeMessage) {
  for (uint32_t D : {uint32_t{1} << 26, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu}) {
    SCOPED_TRACE("D = " + std::to_string(D));
    ::testing::internal::CaptureStderr();
    unit::WorkspaceScope<unit::FEngine> refused(2, D);
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_FALSE(refused.ok());
    EXPECT_EQ(err, "Primal FFT works only with polynomials of degree <= 134217728!\n");
    expect_all_empty<unit::FEngine>();
  }
}

TEST(KaratsubaWorkspace, DegreeBeyondMemoryIsRefused) {
  ::testing::internal::CaptureStderr();
  unit::WorkspaceScope<unit::KEngine> refused(2, 0xFFFFFFFFu);
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_FALSE(refused.ok());
  EXPECT_EQ(err, "Degree 4294967295 needs more memory than this machine has!\n");
  expect_all_empty<unit::KEngine>();
}

}  // namespace

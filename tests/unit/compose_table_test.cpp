// Compositions through a kept table of powers and the Frobenius powers built
// on them: the combination kernel in both forms against plain sums, tables of
// every number of baby steps against the prescribed composition and Horner's
// rule, and g^(p^k) by composition and by powering against repeated naive
// p-th powers.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "kernels/comp_combine.hpp"
#include "engine/frobenius.hpp"
#include "reference/prescribed_compose.hpp"
#include "support/engines.hpp"

namespace {

using kelbo::Modulus;
using support::block_of;
using support::EngineScope;
using support::holds;
using support::Polynomial;

// sum_j A[r][j] B[j][c] mod p, plainly.
std::vector<uint32_t> plain_combination(uint64_t p, const std::vector<uint32_t>& A, uint32_t rows, uint32_t m,
                                        const std::vector<uint32_t>& B, uint32_t n) {
  std::vector<uint32_t> C(static_cast<std::size_t>(rows) * n);
  for (uint32_t r = 0; r < rows; ++r)
    for (uint32_t c = 0; c < n; ++c) {
      uint64_t s = 0;
      for (uint32_t j = 0; j < m; ++j) s = (s + uint64_t{A[r * m + j]} * B[j * n + c]) % p;
      C[r * n + c] = static_cast<uint32_t>(s);
    }
  return C;
}

class CombineTest : public ::testing::TestWithParam<bool> {};

// Rows 1 to 4, column counts around the strips of 4, 8 and 64, narrow and
// wide sums (2^31 - 1 with 5 or more steps), all entries p - 1.
TEST_P(CombineTest, MatchesPlainSums) {
  kelbo::CpuFeatures K;
  K.avx2 = GetParam() && kelbo::cpu_probe().avx2;
  std::mt19937_64 rng(40);
  for (uint32_t p : {2u, 3u, 65521u, 1000003u, 2147483647u}) {
    const kelbo::Field F = kelbo::field_make(p);
    for (uint32_t m : {1u, 2u, 4u, 5u, 17u, 64u}) {
      for (uint32_t n : {1u, 3u, 4u, 7u, 8u, 9u, 63u, 64u, 65u, 130u}) {
        for (uint32_t rows = 1; rows <= kelbo::comp_combine_rows; ++rows) {
          for (bool full : {false, true}) {
            std::vector<uint32_t> A(rows * m), B(m * n);
            for (auto& a : A) a = full ? p - 1 : static_cast<uint32_t>(rng() % p);
            for (auto& b : B) b = full ? p - 1 : static_cast<uint32_t>(rng() % p);
            std::vector<uint32_t> C(rows * n, 0xFFFFFFFFu);
            kelbo::comp_combine(F, K, C.data(), A.data(), rows, m, B.data(), n);
            ASSERT_EQ(C, plain_combination(p, A, rows, m, B, n))
                << "p=" << p << " m=" << m << " n=" << n << " rows=" << rows << (full ? " all p-1" : "");
          }
        }
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Forms, CombineTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Avx2WhereAvailable" : "Portable"; });


// Tables of every size from 1 step to more steps than deg f, for deg f around
// squares and where the kept factor's products wrap around 512 (260, 288),
// against the prescribed composition and naive Horner; the result may be g's
// block.
TEST(ComposeTableTest, EveryNumberOfStepsAgreesWithThePrescribedForm) {
  std::mt19937_64 rng(41);
  for (uint32_t p : support::test_primes()) {
    SCOPED_TRACE("p = " + std::to_string(p));
    for (uint32_t n : {1u, 2u, 3u, 4u, 5u, 15u, 16u, 17u, 63u, 64u, 65u, 101u, 260u, 288u}) {
      EngineScope scope(p, n);
      const naive::Poly fc = support::random_poly(rng, n, n % 3 != 0);
      Polynomial f = block_of(fc);
      const Modulus M = scope->modulus_build(f, 2 * n);
      const naive::Poly g = support::random_reduced(rng, n), h = support::random_reduced(rng, n);
      Polynomial G = block_of(g, n), H = block_of(h, n);
      Polynomial prescribed = block_of({}, n);
      reference::prescribed_compose(*scope, prescribed.get(), G.get(), H.get(), M);
      ASSERT_TRUE(holds(prescribed, naive::compose_mod(g, h, fc, p))) << "the prescribed form, n=" << n;
      for (uint32_t m : {1u, 2u, kelbo::ceil_sqrt(n), kelbo::ceil_sqrt(n) + 1, n, n + 3}) {
        const kelbo::CompositionTable T = scope->comp_table_build(H, M, m);
        Polynomial R = block_of({}, n);
        scope->poly_compose_table(R.get(), G.get(), T, M);
        ASSERT_TRUE(holds(R, support::to_naive(prescribed))) << "n=" << n << " m=" << m;
        Polynomial in_place = block_of(g, n);
        scope->poly_compose_table(in_place.get(), in_place.get(), T, M);
        ASSERT_TRUE(holds(in_place, support::to_naive(prescribed))) << "into g's block, n=" << n << " m=" << m;
      }
      EXPECT_EQ(scope->ws.arena.top, 0u);
    }
  }
}

// g^(p^k) mod f by whichever way frobenius_prepare picks, and by each way
// forced, against k naive p-th powers.
TEST(ComposeTableTest, FrobeniusPowersByEitherWay) {
  std::mt19937_64 rng(42);
  for (uint32_t p : support::test_primes()) {
    SCOPED_TRACE("p = " + std::to_string(p));
    for (uint32_t n : {1u, 2u, 9u, 80u}) {
      EngineScope scope(p, n);
      const naive::Poly fc = support::random_poly(rng, n, true);
      Polynomial f = block_of(fc);
      const Modulus M = scope->modulus_build(f, 2 * n);
      for (uint32_t k : {1u, 2u, 5u}) {
        const naive::Poly xk = naive::frobenius(k, fc, p);
        Polynomial h = block_of(xk, n);
        const naive::Poly g = support::random_reduced(rng, n);
        naive::Poly want = g;
        for (uint32_t i = 0; i < k; ++i) want = naive::powmod(want, p, fc, p);
        kelbo::FrobeniusPower picked = scope->frobenius_prepare(h, k, M, 4);
        for (int way = 0; way < 3; ++way) {
          kelbo::FrobeniusPower forced;
          forced.k = k;
          forced.by_powering = way == 1;
          if (way == 2) forced.table = scope->comp_table_build(h, M, kelbo::ceil_sqrt(n));
          const kelbo::FrobeniusPower& F = way == 0 ? picked : forced;
          Polynomial R = block_of(g, n);
          scope->frobenius_apply(R.get(), R.get(), F, M);
          ASSERT_TRUE(holds(R, want)) << "n=" << n << " k=" << k << " way=" << way;
        }
      }
    }
  }
}

}  // namespace

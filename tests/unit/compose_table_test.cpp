// Compositions through a kept table of powers and the Frobenius powers built
// on them: the combination kernel in both forms against plain sums, tables of
// every number of baby steps against the prescribed composition and Horner's
// rule, and g^(p^k) by composition and by powering against repeated naive
// p-th powers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "kernels/comp_combine.hpp"
#include "engine/frobenius.hpp"
#include "engine/thread_pool.hpp"
#include "reference/prescribed_compose.hpp"
#include "support/engines.hpp"

namespace {

using kelbo::Modulus;
using support::block_of;
using support::EngineScope;
using support::holds;
using support::Polynomial;

// sum_{j < k} A[r][j] B[j][c] mod p, plainly.
std::vector<uint32_t> plain_combination(uint64_t p, const std::vector<uint32_t>& A, uint32_t rows, uint32_t k,
                                        const std::vector<uint32_t>& B, uint32_t n) {
  std::vector<uint32_t> C(static_cast<std::size_t>(rows) * n);
  for (uint32_t r = 0; r < rows; ++r)
    for (uint32_t c = 0; c < n; ++c) {
      uint64_t s = 0;
      for (uint32_t j = 0; j < k; ++j) s = (s + uint64_t{A[r * k + j]} * B[j * n + c]) % p;
      C[r * n + c] = static_cast<uint32_t>(s);
    }
  return C;
}

enum class Form { portable, avx2, avx512 };

class CombineTest : public ::testing::TestWithParam<Form> {
 protected:
  // The features that force this form, or none where the processor lacks it.
  bool features(kelbo::CpuFeatures& K) {
    const kelbo::CpuFeatures probe = kelbo::cpu_probe();
    K = kelbo::cpu_portable();
    if (GetParam() == Form::avx2) K.avx2 = probe.avx2;
    if (GetParam() == Form::avx512) K.avx2 = K.avx512ifma = probe.avx512ifma;
    return GetParam() == Form::portable || K.avx2;
  }
};

// The table of m rows of Word built row by row from B's first k rows (the
// others p - 1), combined, against the plain sums; the columns past n must be 0.
template <class Word>
::testing::AssertionResult combines(const kelbo::Field& F, const kelbo::CpuFeatures& K,
                                    const std::vector<uint32_t>& A, uint32_t rows, uint32_t k,
                                    const std::vector<uint32_t>& B, uint32_t m, uint32_t n) {
  std::vector<Word> T(kelbo::comp_table_words(m, n), static_cast<Word>(~0u));
  std::vector<uint32_t> junk(n, F.p - 1);
  for (uint32_t j = 0; j < m; ++j) kelbo::comp_table_put_row(T.data(), m, n, j, j < k ? &B[j * n] : junk.data(), n);
  std::vector<uint32_t> row(n);
  for (uint32_t j = 0; j < k; ++j) {
    kelbo::comp_table_get_row(row.data(), T.data(), m, n, j);
    if (!std::equal(row.begin(), row.end(), B.begin() + j * n))
      return ::testing::AssertionFailure() << "row " << j << " reads back changed";
  }
  const uint64_t padded = kelbo::comp_padded(n);
  std::vector<uint32_t> C(rows * padded, 0xFFFFFFFFu);
  kelbo::comp_combine(F, kelbo::gfp_kernels_for(K), C.data(), A.data(), rows, k, T.data(), m, n);
  const std::vector<uint32_t> want = plain_combination(F.p, A, rows, k, B, n);
  for (uint32_t r = 0; r < rows; ++r)
    for (uint64_t c = 0; c < padded; ++c) {
      const uint32_t w = c < n ? want[r * n + c] : 0;
      if (C[r * padded + c] != w)
        return ::testing::AssertionFailure() << "row " << r << " column " << c << ": " << C[r * padded + c]
                                             << " instead of " << w;
    }
  return ::testing::AssertionSuccess();
}

// Steps k where the form changes for p: where a sum of k products can first
// pass 64 bits, and the folds of low halves every 4095 steps.
std::vector<uint32_t> boundary_steps(uint32_t p) {
  std::vector<uint32_t> ks;
  const uint64_t top = uint64_t{p - 1} * (p - 1);
  const uint64_t wide = top ? ~uint64_t{0} / top : 0;  // the most steps that stay narrow
  if (wide >= 1 && wide < 9000) ks.insert(ks.end(), {static_cast<uint32_t>(wide), static_cast<uint32_t>(wide + 1)});
  if (p > (1u << 26)) ks.insert(ks.end(), {4095u, 4096u, 8192u});
  return ks;
}

// Row counts around the blocks of every form (4 portable; 6 and 2 AVX2; 12
// and 6 AVX-512), columns around strips of 16, steps from 1 to past the wide
// and fold boundaries, tables with more rows than the steps used; random
// entries and all entries p - 1. The primes cross 2^26, where the AVX-512
// form leaves single 52-bit products; those below 2^16 (up to 65521, the
// largest) take tables of 16-bit words as well.
TEST_P(CombineTest, MatchesPlainSums) {
  kelbo::CpuFeatures K;
  if (!features(K)) GTEST_SKIP() << "the processor lacks this form";
  std::mt19937_64 rng(40);
  for (uint32_t p : {2u, 3u, 65521u, 65537u, 1000003u, 67108859u, 67108879u, 2147483647u}) {
    const kelbo::Field F = kelbo::field_make(p);
    std::vector<std::pair<uint32_t, bool>> steps;  // k, and whether to try every shape
    for (uint32_t k : {1u, 2u, 4u, 5u, 17u, 64u, 175u}) steps.push_back({k, true});
    for (uint32_t k : boundary_steps(p)) steps.push_back({k, false});
    for (auto [k, every] : steps) {
      const std::vector<uint32_t> ns =
          every ? std::vector<uint32_t>{1, 3, 8, 15, 16, 17, 33, 100} : std::vector<uint32_t>{17};
      const std::vector<uint32_t> row_counts =
          every ? std::vector<uint32_t>{1, 2, 3, 4, 5, 6, 7, 11, 12, 13, 25} : std::vector<uint32_t>{1, 7, 13};
      for (uint32_t n : ns) {
        for (uint32_t rows : row_counts) {
          for (bool full : {false, true}) {
            const uint32_t m = k + (rows % 3 == 0 ? 3 : 0);
            std::vector<uint32_t> A(rows * k), B(k * n);
            for (auto& a : A) a = full ? p - 1 : static_cast<uint32_t>(rng() % p);
            for (auto& b : B) b = full ? p - 1 : static_cast<uint32_t>(rng() % p);
            ASSERT_TRUE(combines<uint32_t>(F, K, A, rows, k, B, m, n))
                << "p=" << p << " k=" << k << " m=" << m << " n=" << n << " rows=" << rows << (full ? " all p-1" : "");
            if (p < 65536) {
              ASSERT_TRUE(combines<uint16_t>(F, K, A, rows, k, B, m, n))
                  << "16-bit table: p=" << p << " k=" << k << " m=" << m << " n=" << n << " rows=" << rows
                  << (full ? " all p-1" : "");
            }
          }
        }
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Forms, CombineTest, ::testing::Values(Form::portable, Form::avx2, Form::avx512),
                         [](const auto& info) {
                           return info.param == Form::portable ? "Portable"
                                  : info.param == Form::avx2   ? "Avx2WhereAvailable"
                                                               : "Avx512WhereAvailable";
                         });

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

// Past the degree where compositions split over threads: every form of the
// combinations (forced through the CPU features, where the processor has
// it), alone and with three helpers (chunks of groups on their own threads),
// against the prescribed composition, and the same table used whole on
// one thread; steps from 3 (many batches of groups)
// to several times ceil_sqrt(n), so the top group is short or whole; primes
// on both sides of 2^26.
TEST(ComposeTableTest, EveryFormAndThreadCountAgreesWithThePrescribedForm) {
  std::mt19937_64 rng(43);
  const kelbo::CpuFeatures probe = kelbo::cpu_probe();
  std::vector<kelbo::CpuFeatures> forms(3, kelbo::cpu_portable());
  forms[1].avx2 = probe.avx2;
  forms[2].avx2 = forms[2].avx512ifma = probe.avx512ifma;
  for (uint32_t p : {3u, 65521u, 67108859u, 67108879u, 2147483647u}) {
    support::use_prime(p);
    for (uint32_t n : {kelbo::comp_split_degree + 1, 1000u}) {
      const naive::Poly fc = support::random_poly(rng, n, true);
      const naive::Poly g = support::random_reduced(rng, n), h = support::random_reduced(rng, n);
      naive::Poly want;
      for (const kelbo::CpuFeatures& cpu : forms) {
        EngineScope scope(p, n, cpu);
        Polynomial f = block_of(fc);
        const Modulus M = scope->modulus_build(f, 2 * n);
        Polynomial G = block_of(g, n), H = block_of(h, n);
        if (want.empty()) {
          Polynomial prescribed = block_of({}, n);
          reference::prescribed_compose(*scope, prescribed.get(), G.get(), H.get(), M);
          want = support::to_naive(prescribed);
        }
        const uint32_t s = kelbo::ceil_sqrt(n);
        kelbo::ThreadPool pool(4);
        for (uint32_t m : {3u, s, 3 * s + 1}) {
          for (unsigned helpers : {0u, 3u}) {
            scope->pool = helpers ? &pool : nullptr;
            scope->helpers = helpers;
            const kelbo::CompositionTable T = scope->comp_table_build(H, M, m);
            Polynomial R = block_of({}, n);
            scope->poly_compose_table(R.get(), G.get(), T, M);
            ASSERT_TRUE(holds(R, want)) << "p=" << p << " n=" << n << " m=" << m << " helpers=" << helpers
                                        << " avx2=" << cpu.avx2 << " avx512=" << cpu.avx512ifma;
            // The whole composition on this thread, past a table cut into
            // chunks for the helpers.
            Polynomial here = block_of({}, n);
            scope->poly_compose_table_here(here.get(), G.get(), T, M);
            ASSERT_TRUE(holds(here, want)) << "on one thread: p=" << p << " n=" << n << " m=" << m
                                           << " helpers=" << helpers << " avx2=" << cpu.avx2;
            scope->pool = nullptr;
            scope->helpers = 0;
          }
        }
      }
    }
  }
}

// The table itself, built with 1, 2 and 7 helpers (h^1 .. h^T by doubling,
// then chains, into rows zeroed in slices on the threads) and alone: every word
// of every row h^j mod f, h^m and the chunks' leaps against naive powers,
// and the words of each split build, and of a build for one thread's
// compositions only, equal to those of the build alone; degrees on both
// sides of comp_split_degree, steps below, at and past the thread count;
// rows of 16-bit words below 2^16, of 32-bit words above.
TEST(ComposeTableTest, SplitTableHoldsTheNaivePowers) {
  std::mt19937_64 rng(44);
  for (uint32_t p : {65521u, 65537u, 2147483647u}) {
    support::use_prime(p);
    for (uint32_t n : {kelbo::comp_split_degree - 1, kelbo::comp_split_degree, 640u}) {
      const naive::Poly fc = support::random_poly(rng, n, true), h = support::random_reduced(rng, n);
      std::vector<naive::Poly> powers{naive::Poly{1}};
      for (uint32_t j = 1; j <= 17; ++j) powers.push_back(naive::mulmod(powers.back(), h, fc, p));
      EngineScope scope(p, n);
      Polynomial f = block_of(fc);
      const Modulus M = scope->modulus_build(f, 2 * n);
      Polynomial H = block_of(h, n);
      kelbo::ThreadPool pool(8);
      for (uint32_t m : {2u, 3u, 7u, 8u, 9u, 17u}) {
        const kelbo::CompositionTable alone = scope->comp_table_build(H, M, m);
        for (unsigned helpers : {1u, 2u, 7u}) {
          scope->pool = &pool;
          scope->helpers = helpers;
          const kelbo::CompositionTable T = scope->comp_table_build(H, M, m);
          scope->pool = nullptr;
          scope->helpers = 0;
          const std::string at = "p=" + std::to_string(p) + " n=" + std::to_string(n) + " m=" + std::to_string(m) +
                                 " helpers=" + std::to_string(helpers);
          // Every word of the table, the columns past n (zeros) included.
          const bool rows16 = p < 65536;
          ASSERT_EQ(rows16 ? T.rows16.size() : T.rows.size(), kelbo::comp_table_words(m, n)) << at;
          ASSERT_TRUE(rows16 ? T.rows.empty() : T.rows16.empty()) << at;
          const uint32_t padded = static_cast<uint32_t>(kelbo::comp_padded(n));
          for (uint32_t j = 0; j < m; ++j) {
            std::vector<uint32_t> row(padded), want(powers[j].begin(), powers[j].end());
            for (uint32_t c = 0; c < padded; ++c) {
              const uint64_t i = kelbo::comp_table_index(m, j, c);
              row[c] = rows16 ? T.rows16[i] : T.rows[i];
            }
            want.resize(padded, 0);
            ASSERT_EQ(row, want) << at << " row " << j;
          }
          ASSERT_TRUE(holds(T.hm, powers[m])) << at;
          // A leap for each chunk of a full g past the first: h^(m chunk c).
          const uint32_t groups = (n - 1) / m + 1;
          if (T.chunk) {
            ASSERT_EQ(T.leaps.size(), (groups + T.chunk - 1) / T.chunk - 1) << at;
          }
          const naive::Poly step = naive::powmod(powers[m], T.chunk, fc, p);
          naive::Poly leap = step;
          for (std::size_t c = 0; c < T.leaps.size(); ++c, leap = naive::mulmod(leap, step, fc, p))
            ASSERT_TRUE(holds(T.leaps[c].b, leap)) << at << " leap " << c;
          ASSERT_EQ(T.rows, alone.rows) << at;
          ASSERT_EQ(T.rows16, alone.rows16) << at;
          // A table for compositions on one thread only: the same rows, no leaps.
          scope->pool = &pool;
          scope->helpers = helpers;
          const kelbo::CompositionTable whole = scope->comp_table_build(H, M, m, false);
          scope->pool = nullptr;
          scope->helpers = 0;
          ASSERT_TRUE(whole.leaps.empty() && whole.chunk == 0) << at;
          ASSERT_EQ(whole.rows, alone.rows) << at;
          ASSERT_EQ(whole.rows16, alone.rows16) << at;
        }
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

// The fast convolution (per-stage roots, no permutations, squaring by one
// transform) in its scalar and its AVX2 form against the plain recipe and the
// schoolbook product, for every transform size up to 2^13 and for sizes below
// the tables' largest.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "fft/ntt.hpp"
#include "fft/ntt_passes.hpp"
#include "support/engines.hpp"
#include "fft/owned_tables.hpp"
#include "field/field.hpp"
#include "reference/naive.hpp"

namespace {

// The kernels a test row runs: AVX2 where asked for and available.
kelbo::Kernels kernels(bool avx2) { return kelbo::Kernels{avx2 && kelbo::cpu_has_avx2()}; }

// c_0 .. c_s left in ntt_buffer_b by the fast or the plain convolution.
std::vector<uint32_t> convolve(nttref::OwnedTables& tables, const kelbo::Kernels& K, const std::vector<uint32_t>& a,
                               const std::vector<uint32_t>& b, uint32_t L, bool plain) {
  const bool same = &a == &b;
  const uint32_t* bp = same ? a.data() : b.data();
  if (plain) {
    kelbo::ntt_convolve_plain(tables.t, kelbo::field_make(support::current_prime), a.data(), static_cast<uint32_t>(a.size() - 1), bp,
                              static_cast<uint32_t>(b.size() - 1), L);
  } else {
    kelbo::ntt_convolve(tables.t, kelbo::field_make(support::current_prime), K, a.data(),
                        static_cast<uint32_t>(a.size() - 1), bp,
                        static_cast<uint32_t>(b.size() - 1), L);
  }
  return {tables.b.begin(), tables.b.begin() + static_cast<long>(a.size() + b.size() - 1)};
}

class NttPassesTest : public ::testing::TestWithParam<bool> {};

TEST_P(NttPassesTest, AgreesWithThePlainRecipeAndTheSchoolbookProduct) {
  const kelbo::Kernels K = kernels(GetParam());
  const uint32_t D = 4095, p = 443;  // 8192 points: 443^2 * 8192 <= 2013265921
  support::use_prime(p);
  nttref::OwnedTables tables(D, true);
  ASSERT_TRUE(kelbo::ntt_build_tables(tables.t, D, support::current_prime));
  std::mt19937_64 rng(41);
  for (uint32_t L = 1; L <= 13; ++L) {
    const uint32_t n = uint32_t{1} << L;
    for (int round = 0; round < 4; ++round) {
      const uint32_t da = static_cast<uint32_t>(rng() % n);
      const uint32_t db = static_cast<uint32_t>(rng() % (n - da));  // da + db < n
      std::vector<uint32_t> a(da + 1), b(db + 1);
      for (auto& c : a) c = static_cast<uint32_t>(rng() % p);
      for (auto& c : b) c = static_cast<uint32_t>(rng() % p);
      if (round == 3) std::fill(a.begin(), a.end(), p - 1);
      const std::vector<uint32_t> fast = convolve(tables, K, a, b, L, false);
      EXPECT_EQ(fast, convolve(tables, K, a, b, L, true)) << "L=" << L << " da=" << da << " db=" << db;
      naive::Poly want = naive::mul(naive::Poly(a.begin(), a.end()), naive::Poly(b.begin(), b.end()), p);
      want.resize(fast.size(), 0);
      EXPECT_EQ(naive::Poly(fast.begin(), fast.end()), want) << "L=" << L;
    }
  }
}

TEST_P(NttPassesTest, SquaringThroughOneOperandMatchesTheProduct) {
  const kelbo::Kernels K = kernels(GetParam());
  const uint32_t D = 2047, p = 701;  // 4096 points
  support::use_prime(p);
  nttref::OwnedTables tables(D, true);
  ASSERT_TRUE(kelbo::ntt_build_tables(tables.t, D, support::current_prime));
  std::mt19937_64 rng(42);
  for (uint32_t L : {1u, 4u, 5u, 12u}) {
    std::vector<uint32_t> a((uint32_t{1} << (L - 1)));
    for (auto& c : a) c = static_cast<uint32_t>(rng() % p);
    const std::vector<uint32_t> copy = a;
    EXPECT_EQ(convolve(tables, K, a, a, L, false), convolve(tables, K, a, copy, L, true)) << "L=" << L;
  }
}

INSTANTIATE_TEST_SUITE_P(Forms, NttPassesTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Avx2WhereAvailable" : "Scalar"; });

}  // namespace

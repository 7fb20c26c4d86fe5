// The schoolbook product in both of its forms, the portable one and the AVX2
// one (by blocks of sums, and row by row for short operands, squares forming
// each cross product once), against the naive product: every smaller degree
// below the cut-off, long larger operands, squares through one operand, and
// all-(p - 1) coefficients, whose sums are the largest a coefficient can reach
// and pass 64 bits when p is close to 2^31.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "support/engines.hpp"
#include "kernels/mul_rows.hpp"
#include "kernels/mul_schoolbook.hpp"

namespace {

// The schoolbook product over GF(p), AVX2 where asked for and available.
naive::Poly product_of(uint32_t p, bool avx2, const naive::Poly& a, const naive::Poly& b) {
  const std::vector<uint32_t> x(a.begin(), a.end()), y(b.begin(), b.end());
  std::vector<uint32_t> z(a.size() + b.size() - 1, 0xFFFFFFFFu);
  kelbo::CpuFeatures K;
  K.avx2 = avx2 && kelbo::cpu_probe().avx2;
  kelbo::poly_mul_schoolbook(kelbo::field_make(p), kelbo::gfp_kernels_for(K), z.data(), x.data(), static_cast<uint32_t>(x.size()), y.data(),
                             static_cast<uint32_t>(y.size()));
  naive::Poly r(z.begin(), z.end());
  naive::trim(r);
  return r;
}

class SchoolbookTest : public ::testing::TestWithParam<bool> {};

TEST_P(SchoolbookTest, MatchesTheNaiveProductForEverySmallDegree) {
  const bool avx2 = GetParam();
  std::mt19937_64 rng(17);
  for (uint32_t p : {2u, 3u, 65521u, 1000003u, 2147483647u}) {
    for (uint32_t s = 0; s + 1 < kelbo::schoolbook_cutoff; ++s) {
      for (uint32_t l : {s, s + 1, s + 15, s + 16, s + 17, 3 * s + 40}) {
        const naive::Poly a = naive::random_poly(rng, s, p), b = naive::random_poly(rng, l, p);
        ASSERT_EQ(product_of(p, avx2, a, b), naive::mul(a, b, p)) << "p=" << p << " s=" << s << " l=" << l;
        ASSERT_EQ(product_of(p, avx2, b, a), naive::mul(a, b, p)) << "p=" << p << " s=" << s << " l=" << l;
      }
    }
  }
}

TEST_P(SchoolbookTest, LargestCoefficientSumsReduceExactly) {
  const bool avx2 = GetParam();
  // 8388593 < 2^23: 64 of its largest products sum to just below 2^52, the
  // most the vector reduction takes, and 96 to just past it.
  for (uint32_t p : {65521u, 8388593u, 1073741789u, 2147483647u}) {
    for (uint32_t s : {0u, 1u, 3u, 4u, 5u, 63u, kelbo::schoolbook_cutoff - 2}) {
      const naive::Poly a(s + 1, p - 1), b(2 * s + 50, p - 1);
      ASSERT_EQ(product_of(p, avx2, a, b), naive::mul(a, b, p)) << "p=" << p << " s=" << s;
    }
  }
}

// a * a through one operand, as a squaring calls it: every degree on both
// sides of the row kernels' range and of the squares' own form, random and
// all p - 1.
TEST_P(SchoolbookTest, SquaresThroughOneOperand) {
  const bool avx2 = GetParam();
  std::mt19937_64 rng(19);
  for (uint32_t p : {2u, 3u, 101u, 65521u, 8388593u, 2147483647u}) {
    for (uint32_t d = 0; d <= kelbo::rows_kernel_max + 2; ++d) {
      for (const naive::Poly& a : {naive::random_poly(rng, d, p), naive::Poly(d + 1, p - 1)}) {
        const std::vector<uint32_t> x(a.begin(), a.end());
        std::vector<uint32_t> z(2 * x.size() - 1, 0xFFFFFFFFu);
        kelbo::CpuFeatures K;
        K.avx2 = avx2 && kelbo::cpu_probe().avx2;
        kelbo::poly_mul_schoolbook(kelbo::field_make(p), kelbo::gfp_kernels_for(K), z.data(), x.data(), d + 1, x.data(), d + 1);
        naive::Poly r(z.begin(), z.end());
        naive::trim(r);
        ASSERT_EQ(r, naive::mul(a, a, p)) << "p=" << p << " d=" << d;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Forms, SchoolbookTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Avx2WhereAvailable" : "Portable"; });

}  // namespace

// The schoolbook product in both of its forms, the portable one and the AVX2
// one, against the naive product: every smaller degree below the cut-off, long
// larger operands, and all-(p - 1) coefficients, whose sums are the largest a
// coefficient can reach and pass 64 bits when p is close to 2^31.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "engine_support.hpp"
#include "poly/mul_schoolbook.hpp"

namespace {

using unit::block_of;
using unit::Polynomial;

struct AvxSetting {
  explicit AvxSetting(bool on) { kelbo::schoolbook_use_avx2(on); }
  ~AvxSetting() { kelbo::schoolbook_use_avx2(true); }
};

naive::Poly product_of(const naive::Poly& a, const naive::Poly& b) {
  Polynomial x = block_of(a), y = block_of(b);
  Polynomial z = kelbo::poly_new(static_cast<uint32_t>(a.size() + b.size()));
  kelbo::poly_mul_schoolbook(z.get(), x.get(), y.get());
  naive::Poly r(z.deg() + 1);
  for (uint32_t i = 0; i <= z.deg(); ++i) r[i] = z[i];
  naive::trim(r);
  return r;
}

class SchoolbookTest : public ::testing::TestWithParam<bool> {};

TEST_P(SchoolbookTest, MatchesTheNaiveProductForEverySmallDegree) {
  AvxSetting avx(GetParam());
  std::mt19937_64 rng(17);
  for (uint32_t p : {2u, 3u, 65521u, 1000003u, 2147483647u}) {
    kelbo::field_set_prime(p);
    for (uint32_t s = 0; s < kelbo::schoolbook_cutoff; ++s) {
      for (uint32_t l : {s, s + 1, s + 15, s + 16, s + 17, 3 * s + 40}) {
        const naive::Poly a = naive::random_poly(rng, s, p), b = naive::random_poly(rng, l, p);
        ASSERT_EQ(product_of(a, b), naive::mul(a, b, p)) << "p=" << p << " s=" << s << " l=" << l;
        ASSERT_EQ(product_of(b, a), naive::mul(a, b, p)) << "p=" << p << " s=" << s << " l=" << l;
      }
    }
  }
}

TEST_P(SchoolbookTest, LargestCoefficientSumsReduceExactly) {
  AvxSetting avx(GetParam());
  for (uint32_t p : {65521u, 1073741789u, 2147483647u}) {
    kelbo::field_set_prime(p);
    for (uint32_t s : {0u, 1u, 3u, 4u, 5u, 63u, kelbo::schoolbook_cutoff - 1}) {
      const naive::Poly a(s + 1, p - 1), b(2 * s + 50, p - 1);
      ASSERT_EQ(product_of(a, b), naive::mul(a, b, p)) << "p=" << p << " s=" << s;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Forms, SchoolbookTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Avx2WhereAvailable" : "Portable"; });

}  // namespace

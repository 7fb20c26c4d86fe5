// The transform primes, the admissible lengths and the number of primes a
// product takes, against direct arithmetic.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "kernels/transform_set.hpp"
#include "transform/transform_support.hpp"
#include "reference/naive.hpp"

namespace {

using kelbo::transform_max_length;
using kelbo::TransformForm;
using kelbo::TransformWidth;

TEST(TransformPrimes, PrimeWithRootsOfOrderThreeTimesTwoTo22) {
  const uint64_t order = uint64_t{3} << 22;
  for (TransformWidth width : tfref::kWidths) {
    for (uint32_t j = 0; j < kelbo::transform_prime_count; ++j) {
      const bool wide = width == TransformWidth::wide && j == 0;
      // Lazy butterflies keep words below 4q: within 32-bit words, or within
      // the 52 bits that a multiply-add reads.
      const uint64_t bound = uint64_t{1} << (wide ? 50 : 30);
      const uint64_t q = tfref::prime_of(width, j);
      const uint64_t h = wide ? kelbo::transform_wide_root : kelbo::transform_roots[width == TransformWidth::wide ? j - 1 : j];
      EXPECT_TRUE(tfref::is_prime(q)) << q;
      EXPECT_LT(q, bound) << q;
      EXPECT_EQ((q - 1) % order, 0u) << q;
      EXPECT_EQ(naive::mod_pow(h, order, q), 1u) << q;
      EXPECT_NE(naive::mod_pow(h, order / 2, q), 1u) << q;
      EXPECT_NE(naive::mod_pow(h, order / 3, q), 1u) << q;
      if (j > 0) {
        EXPECT_LT(q, tfref::prime_of(width, j - 1)) << "largest first";
      }
    }
    // Three primes of either width are exact for every field and length.
    const unsigned __int128 worst = (unsigned __int128)(2147483646u) * 2147483646u * transform_max_length;
    EXPECT_GT(tfref::prime_product(kelbo::transform_prime_count, width), worst) << tfref::name(width);
  }
}

// The smallest of 2^j, 3 * 2^j (j <= 22) that holds len coefficients.
uint64_t smallest_admissible(uint64_t len) {
  std::vector<uint64_t> sizes;
  for (uint64_t j = 0; j <= 22; ++j) sizes.insert(sizes.end(), {uint64_t{1} << j, uint64_t{3} << j});
  std::sort(sizes.begin(), sizes.end());
  for (uint64_t s : sizes)
    if (s >= len) return s;
  return 0;
}

TEST(TransformLength, SmallestAdmissibleLength) {
  std::vector<uint64_t> lens;
  for (uint64_t len = 0; len <= 5000; ++len) lens.push_back(len);
  for (uint64_t k = 12; k <= 23; ++k) {
    for (uint64_t base : {uint64_t{1} << k, uint64_t{3} << k}) lens.insert(lens.end(), {base - 1, base, base + 1});
  }
  for (uint64_t len : lens) {
    const uint64_t expected = len <= 1 ? 1 : smallest_admissible(len);
    EXPECT_EQ(kelbo::transform_length(len), expected) << len;
  }
  EXPECT_EQ(kelbo::transform_length((uint64_t{1} << 23) - 1), transform_max_length) << "2^23 is not admissible";
  EXPECT_EQ(kelbo::transform_length(transform_max_length), transform_max_length);
  EXPECT_EQ(kelbo::transform_length(transform_max_length + 1), 0u);
}

// At the largest field where k primes are exact for a shorter operand of m
// coefficients the count is k, at the next prime it is k + 1, in both widths.
TEST(TransformPrimesFor, FewestExactPrimes) {
  for (TransformWidth width : tfref::kWidths) {
    for (uint64_t m : {uint64_t{1}, uint64_t{2}, uint64_t{1000}, uint64_t{4097}, uint64_t{1} << 20}) {
      for (uint32_t k = 1; k < kelbo::transform_prime_count; ++k) {
        const uint32_t p = tfref::largest_exact_prime(tfref::prime_product(k, width), m);
        if (p < 2 || p == 2147483647u) continue;
        tfref::OwnedSet a(p, 1, 0, width), b(tfref::next_prime(p), 1, 0, width);
        EXPECT_EQ(kelbo::transform_primes_for(a.set, m), k) << "p=" << p << " m=" << m << " " << tfref::name(width);
        EXPECT_EQ(kelbo::transform_primes_for(b.set, m), k + 1) << "p=" << p << " m=" << m << " " << tfref::name(width);
      }
    }
    for (uint32_t p : {2u, 3u}) {
      tfref::OwnedSet s(p, 1, 0, width);
      EXPECT_EQ(kelbo::transform_primes_for(s.set, transform_max_length), 1u) << p;
    }
    tfref::OwnedSet big(2147483647u, 1, 0, width);
    const uint32_t all = kelbo::transform_prime_count;
    // (2^31 - 2)^2 exceeds q1 q2 of narrow primes, not of a wide set.
    EXPECT_EQ(kelbo::transform_primes_for(big.set, 1), width == TransformWidth::wide ? 2u : 3u);
    EXPECT_EQ(kelbo::transform_primes_for(big.set, transform_max_length), all);
  }
  // One wide prime takes GF(65521) up to shorter operands of 2^18.
  tfref::OwnedSet s(65521, 1, 0, TransformWidth::wide);
  EXPECT_EQ(kelbo::transform_primes_for(s.set, uint64_t{1} << 18), 1u);
}

// The wide width where its kernels run and one narrow prime is not enough.
TEST(TransformWidthFor, WideWhereOneNarrowPrimeFallsShort) {
  for (uint32_t p : {2u, 3u, 65521u, 2147483647u}) {
    for (uint64_t len : {uint64_t{1}, uint64_t{1000}, uint64_t{1} << 20}) {
      const bool one = kelbo::transform_primes_needed(p, len) == 1;
      EXPECT_EQ(kelbo::transform_width_for(p, len, TransformForm::avx512),
                one ? TransformWidth::narrow : TransformWidth::wide)
          << p << " " << len;
      for (TransformForm f : {TransformForm::portable, TransformForm::avx2})
        EXPECT_EQ(kelbo::transform_width_for(p, len, f), TransformWidth::narrow) << p << " " << len;
    }
  }
}

// The set fills every word of the storage it asks for and no other; the
// primes a field needs at its longest length cover every shorter operand.
TEST(TransformSet, FillsExactlyItsStorage) {
  const uint32_t poison = 0xFFFFFFFFu;
  for (TransformWidth width : tfref::kWidths) {
    for (uint32_t p : {2u, 3u, 65521u, 2147483647u}) {
      for (uint64_t max_len :
           {uint64_t{1}, uint64_t{2}, uint64_t{3}, uint64_t{100}, uint64_t{3} << 10, uint64_t{1} << 12}) {
        const uint32_t needed = kelbo::transform_primes_needed(p, max_len, width);
        tfref::OwnedSet probe(p, max_len, 0, width);
        EXPECT_EQ(kelbo::transform_primes_for(probe.set, max_len), needed) << "p=" << p << " max_len=" << max_len;
        for (uint32_t primes = needed; primes <= kelbo::transform_prime_count; ++primes) {
          const uint64_t words = kelbo::transform_set_words(max_len, primes, width);
          std::vector<uint32_t> storage(words + 64, poison);
          kelbo::TransformSet set;
          kelbo::transform_set_build(set, p, max_len, storage.data(), primes, width);
          EXPECT_EQ(set.prime_count, primes);
          EXPECT_EQ(set.width, width);
          for (uint64_t i = 0; i < words; ++i)
            ASSERT_NE(storage[i], poison) << "p=" << p << " max_len=" << max_len << " primes=" << primes << " i=" << i
                                          << " " << tfref::name(width);
          for (uint64_t i = words; i < words + 64; ++i)
            ASSERT_EQ(storage[i], poison) << "p=" << p << " max_len=" << max_len;
        }
      }
    }
  }
}

}  // namespace

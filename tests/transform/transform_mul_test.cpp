// mul_transform against the schoolbook product, in both kernel forms: every
// length boundary of the cyclic lengths, the exactness bounds of one and two
// primes with all coefficients p - 1, unbalanced operands, squarings, and
// lengths where the transforms run depth first.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "kernels/transform.hpp"
#include "transform/transform_support.hpp"
#include "reference/naive.hpp"

namespace {

using tfref::OwnedSet;
using tfref::TransformForm;
using tfref::TransformWidth;

enum class Fill { random, top };  // top: every coefficient p - 1

std::vector<uint32_t> operand(std::mt19937_64& rng, uint64_t n, uint32_t p, Fill fill) {
  if (fill == Fill::top) return std::vector<uint32_t>(n, p - 1);
  return tfref::random_words(rng, n, p);
}

// z := a * b by mul_transform in the given form, with poisoned room after z.
std::vector<uint32_t> product(kelbo::TransformSet& set, TransformForm form, const std::vector<uint32_t>& a,
                              const std::vector<uint32_t>& b, bool same_operand = false) {
  set.form = form;
  const uint64_t la = a.size(), lb = same_operand ? a.size() : b.size();
  std::vector<uint64_t> scratch((kelbo::mul_transform_scratch_words(la, lb) + 1) / 2, ~uint64_t{0});
  std::vector<uint32_t> z(la + lb, 0xFFFFFFFFu);
  kelbo::mul_transform(z.data(), a.data(), la, same_operand ? a.data() : b.data(), lb, set,
                       reinterpret_cast<uint32_t*>(scratch.data()));
  EXPECT_EQ(z.back(), 0xFFFFFFFFu) << "wrote past la + lb - 1 words";
  z.pop_back();
  return z;
}

// The fields of a case: small, mid and largest, and the largest where one and
// where two primes of the width are exact for a shorter operand of m
// coefficients.
std::vector<uint32_t> fields(uint64_t m, TransformWidth width) {
  std::vector<uint32_t> f{2u, 3u, 65521u, 2147483647u};
  for (uint32_t k = 1; k < kelbo::transform_prime_count; ++k)
    f.push_back(tfref::largest_exact_prime(tfref::prime_product(k, width), m));
  return f;
}

// Product lengths 2^k - 1, 2^k, 2^k + 1, 3 * 2^k - 1, 3 * 2^k, 3 * 2^k + 1.
std::vector<uint64_t> boundary_lengths(uint64_t max_k) {
  std::vector<uint64_t> lens;
  for (uint64_t k = 0; k <= max_k; ++k) {
    for (uint64_t base : {uint64_t{1} << k, uint64_t{3} << k}) {
      for (uint64_t len : {base - 1, base, base + 1})
        if (len >= 1 && std::find(lens.begin(), lens.end(), len) == lens.end()) lens.push_back(len);
    }
  }
  return lens;
}

TEST(MulTransform, SchoolbookAtEveryLengthBoundary) {
  std::mt19937_64 rng(11);
  for (uint64_t len : boundary_lengths(10)) {
    const uint64_t la = (len + 1) / 2, lb = len + 1 - la;
    for (TransformWidth width : tfref::kWidths) {
      for (uint32_t p : fields(std::min(la, lb), width)) {
        OwnedSet s(p, kelbo::transform_length(len), 0, width);
        for (Fill fill : {Fill::random, Fill::top}) {
          const auto a = operand(rng, la, p, fill), b = operand(rng, lb, p, fill);
          const auto expect = tfref::words(naive::mul(tfref::poly(a), tfref::poly(b), p), len);
          for (TransformForm form : tfref::forms(width))
            ASSERT_EQ(product(s.set, form, a, b), expect)
                << "len=" << len << " p=" << p << " top=" << (fill == Fill::top) << " " << tfref::name(width, form);
        }
      }
    }
  }
}

// One operand short, the other up to tens of thousands of coefficients: both
// cyclic length families past the depth-first threshold.
TEST(MulTransform, UnbalancedOperands) {
  std::mt19937_64 rng(12);
  const struct {
    uint64_t la, lb;
  } shapes[] = {{1, 1},    {1, 5000},          {2, 4097},          {5000, 3},           {17, 3 * 8192 + 1},
                {100, 49152 - 99}, {(1 << 15) - 50, 51}, {(1 << 15) - 50, 52}, {3, (1 << 16) + 7}};
  for (const auto& sh : shapes) {
    const uint64_t len = sh.la + sh.lb - 1;
    for (TransformWidth width : tfref::kWidths) {
      for (uint32_t p : fields(std::min(sh.la, sh.lb), width)) {
        OwnedSet s(p, kelbo::transform_length(len), 0, width);
        for (Fill fill : {Fill::random, Fill::top}) {
          const auto a = operand(rng, sh.la, p, fill), b = operand(rng, sh.lb, p, fill);
          const auto expect = tfref::words(naive::mul(tfref::poly(a), tfref::poly(b), p), len);
          for (TransformForm form : tfref::forms(width))
            ASSERT_EQ(product(s.set, form, a, b), expect)
                << "la=" << sh.la << " lb=" << sh.lb << " p=" << p << " " << tfref::name(width, form);
        }
      }
    }
  }
}

// Products just above an admissible length N', whose top wraps around and is
// taken apart: excesses from one coefficient to N'/8 and one past it, the
// tops' product plain and by a transform of its own, one operand shorter than
// the excess (no wrap), and squarings.
TEST(MulTransform, WrappedTops) {
  std::mt19937_64 rng(15);
  for (uint64_t below : {uint64_t{512}, uint64_t{768}, uint64_t{3072}}) {
    for (uint64_t e : {uint64_t{1}, uint64_t{2}, uint64_t{47}, uint64_t{48}, below / 8, below / 8 + 1}) {
      const uint64_t len = below + e;
      EXPECT_EQ(kelbo::transform_length_below(len), below) << len;
      EXPECT_EQ(kelbo::transform_product_length((len + 1) / 2, len + 1 - (len + 1) / 2),
                e <= below / 8 ? below : kelbo::transform_length(len))
          << len;
      EXPECT_EQ(kelbo::transform_product_length(e, len + 1 - e), kelbo::transform_length(len)) << "an operand past N'";
      const struct {
        uint64_t la, lb;
      } shapes[] = {{(len + 1) / 2, len + 1 - (len + 1) / 2}, {e + 1, below}, {e, len + 1 - e}, {e > 1 ? e - 1 : 1, len + 2 - e}};
      for (const auto& sh : shapes) {
        for (TransformWidth width : tfref::kWidths) {
          for (uint32_t p : {3u, 65521u, 2147483647u}) {
            OwnedSet s(p, kelbo::transform_length(sh.la + sh.lb - 1), 0, width);
            for (Fill fill : {Fill::random, Fill::top}) {
              const auto a = operand(rng, sh.la, p, fill), b = operand(rng, sh.lb, p, fill);
              const auto expect = tfref::words(naive::mul(tfref::poly(a), tfref::poly(b), p), sh.la + sh.lb - 1);
              const auto square = tfref::words(naive::mul(tfref::poly(a), tfref::poly(a), p), 2 * sh.la - 1);
              for (TransformForm form : tfref::forms(width)) {
                ASSERT_EQ(product(s.set, form, a, b), expect)
                    << "la=" << sh.la << " lb=" << sh.lb << " p=" << p << " " << tfref::name(width, form);
                if (2 * sh.la - 1 <= s.set.max_len) {
                  ASSERT_EQ(product(s.set, form, a, a, true), square)
                      << "square la=" << sh.la << " p=" << p << " " << tfref::name(width, form);
                }
              }
            }
          }
        }
      }
    }
  }
}

// A squaring passes the same pointer twice and equals the product of two
// equal copies.
TEST(MulTransform, Squaring) {
  std::mt19937_64 rng(13);
  for (uint64_t la : {1u, 2u, 3u, 8u, 9u, 12u, 13u, 1025u, 1536u, 3000u}) {
    for (TransformWidth width : tfref::kWidths) {
      for (uint32_t p : fields(la, width)) {
        OwnedSet s(p, kelbo::transform_length(2 * la - 1), 0, width);
        for (Fill fill : {Fill::random, Fill::top}) {
          const auto a = operand(rng, la, p, fill);
          const auto expect = tfref::words(naive::mul(tfref::poly(a), tfref::poly(a), p), 2 * la - 1);
          for (TransformForm form : tfref::forms(width))
            ASSERT_EQ(product(s.set, form, a, a, true), expect)
                << "la=" << la << " p=" << p << " " << tfref::name(width, form);
        }
      }
    }
  }
}

// Balanced products of 2^16 and more coefficients. With every coefficient
// p - 1, coefficient i is (p - 1)^2 = 1 times the number of pairs j + k = i;
// random operands are checked at the ends and at sampled coefficients.
TEST(MulTransform, LargeBalanced) {
  std::mt19937_64 rng(14);
  for (uint64_t la : {uint64_t{1} << 15, (uint64_t{1} << 15) + 1, uint64_t{3} << 14, uint64_t{1} << 16}) {
    const uint64_t len = 2 * la - 1;
    for (TransformWidth width : tfref::kWidths) {
      for (uint32_t p : fields(la, width)) {
        OwnedSet s(p, kelbo::transform_length(len), 0, width);
        const std::vector<uint32_t> top(la, p - 1);
        std::vector<uint32_t> expect(len);
        for (uint64_t i = 0; i < len; ++i)
          expect[i] = static_cast<uint32_t>((std::min(i, la - 1) - (i < la ? 0 : i - la + 1) + 1) % p);
        const auto a = tfref::random_words(rng, la, p), b = tfref::random_words(rng, la, p);
        std::vector<uint64_t> sample;
        for (uint64_t i = 0; i < 64; ++i) sample.insert(sample.end(), {i, len - 1 - i, rng() % len});
        for (TransformForm form : tfref::forms(width)) {
          const std::string at = "la=" + std::to_string(la) + " p=" + std::to_string(p) + " " + tfref::name(width, form);
          ASSERT_EQ(product(s.set, form, top, top), expect) << at;
          const auto z = product(s.set, form, a, b);
          for (uint64_t i : sample) {
            uint64_t c = 0;
            for (uint64_t j = (i < la ? 0 : i - la + 1); j <= std::min(i, la - 1); ++j)
              c = (c + uint64_t{a[j]} * b[i - j]) % p;
            ASSERT_EQ(z[i], c) << "i=" << i << " " << at;
          }
        }
      }
    }
  }
}

}  // namespace

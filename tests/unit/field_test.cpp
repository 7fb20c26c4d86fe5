// GF(p) arithmetic: the edge values of the four operations, ceil_sqrt, and the
// reciprocal reduction against the plain 64-bit remainder.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "kernels/field.hpp"
#include "reference/naive.hpp"
#include "support/engines.hpp"

namespace {

using kelbo::field_add;
using kelbo::field_inv;
using kelbo::field_mul;
using kelbo::field_reduce;
using kelbo::field_make;
using kelbo::field_sub;
using support::kMaxPrime;

// Checks the field operations and ceil_sqrt in two ways: against fixed answers at the edges, and
// against plain 64-bit arithmetic over many values. A test builds one Field per prime with
// field_make and passes it to each operation, with operands already below p except for
// field_reduce, which takes any 64-bit value. many_primes supplies the moduli for the reduce,
// multiply and add/subtract tests, and extreme_values the hard dividends for field_reduce. The
// generators have fixed seeds, so a failure repeats on the next run.
TEST(FieldEdges, LargestPrimeDoesNotOverflow) {
  const kelbo::Field F = field_make(kMaxPrime);
  const uint32_t top = kMaxPrime - 1;
  // The raw sum is 4294967292, just under 2^32, and taking off p once leaves 2147483645.
  EXPECT_EQ(field_add(F, top, top), 2147483645u);
  EXPECT_EQ(field_add(F, top, 1), 0u);
  EXPECT_EQ(field_add(F, 0, 0), 0u);
  // p - 1 is -1 in the field, so its square is 1 and, further down, it is its own inverse.
  EXPECT_EQ(field_mul(F, top, top), 1u);
  EXPECT_EQ(field_mul(F, top, 2), kMaxPrime - 2);
  EXPECT_EQ(field_mul(F, 0, top), 0u);
  EXPECT_EQ(field_sub(F, 0, 1), top);
  EXPECT_EQ(field_sub(F, 0, 0), 0u);
  EXPECT_EQ(field_sub(F, 0, top), 1u);
  EXPECT_EQ(field_sub(F, top, top), 0u);
  EXPECT_EQ(field_inv(F, top), top);
  EXPECT_EQ(field_inv(F, 2), 1073741824u);  // 2 * 2^30 = 2^31 = 1 mod 2^31 - 1
}

TEST(FieldInverse, SmallFields) {
  struct Row {
    uint32_t p, a, inv;
  };
  // Zero has no inverse; these rows fix the answer for it at 0 when p is 3 or 7. An ordinary row:
  // 3 * 5 = 15 = 1 mod 7.
  const Row rows[] = {
      {2, 1, 1}, {2, 0, 1},  // GF(2) answers 1 whatever a is
      {3, 1, 1}, {3, 2, 2}, {3, 0, 0},  // p = 3: a itself
      {5, 2, 3}, {5, 4, 4},
      {7, 3, 5}, {7, 6, 6}, {7, 0, 0},
  };
  for (const Row& r : rows) {
    const kelbo::Field F = field_make(r.p);
    EXPECT_EQ(field_inv(F, r.a), r.inv) << "p = " << r.p << ", a = " << r.a;
  }
}

TEST(FieldInverse, InvertsEveryResidueOfSeveralPrimes) {
  std::mt19937_64 rng(11);
  for (uint32_t p : {5u, 7u, 101u, 65521u, 65537u, 1000000007u, 2013265921u, kMaxPrime}) {
    const kelbo::Field F = field_make(p);
    for (int i = 0; i < 300; ++i) {
      // Draws from 1 to p - 1, so a is never zero.
      const uint32_t a = 1 + static_cast<uint32_t>(rng() % (p - 1));
      const uint32_t inv = field_inv(F, a);
      ASSERT_EQ(static_cast<uint64_t>(a) * inv % p, 1u) << "p = " << p << ", a = " << a;
      // The product check alone would also accept inv + p; equality with the reference rules that
      // out.
      ASSERT_EQ(inv, naive::inverse(a, p));
    }
  }
}

TEST(CeilSqrt, Table) {
  struct Row {
    uint32_t n, root;
  };
  // The root of 0 is expected to be 1, not 0. 4294836225 is 65535 squared, so one more needs
  // 65536, whose own square no longer fits in 32 bits.
  const Row rows[] = {
      {0, 1}, {1, 1}, {2, 2}, {3, 2}, {4, 2}, {5, 3}, {9, 3}, {10, 4}, {100, 10}, {101, 11},
      {65535u * 65534u, 65535}, {4294836225u, 65535}, {4294836226u, 65536}, {4294967295u, 65536},
  };
  for (const Row& r : rows) EXPECT_EQ(kelbo::ceil_sqrt(r.n), r.root) << "n = " << r.n;
}

TEST(CeilSqrt, SmallestRootCoveringN) {
  for (uint32_t n = 2; n < 20000; ++n) {
    // Held in 64 bits so that the squares below are computed without wrapping.
    const uint64_t r = kelbo::ceil_sqrt(n);
    ASSERT_GE(r * r, n) << n;
    // With the bound above this leaves one possible root: for n = 10, 16 covers it and 9 does not.
    ASSERT_LT((r - 1) * (r - 1), n) << n;
  }
}

// Primes of every size from 2 to 2^31 - 1: fixed ones at the edges and random
// ones of each bit length.
std::vector<uint32_t> many_primes() {
  std::vector<uint32_t> ps{2, 3, 5, 7, 11, 13, 251, 257, 65521, 65537, 44867, 2013265921u, 1000000007u,
                           2147483629u, kMaxPrime};
  std::mt19937_64 rng(7);
  for (int bits = 3; bits <= 31; ++bits) {
    for (int k = 0; k < 4; ++k) {
      // The walk to the next prime can leave the bit length: with bits = 4, a draw of 14 ends at
      // 17.
      uint64_t n = (uint64_t{1} << (bits - 1)) + rng() % (uint64_t{1} << (bits - 1));
      while (!support::is_prime(n)) ++n;
      if (n < (uint64_t{1} << 31)) ps.push_back(static_cast<uint32_t>(n));
    }
  }
  return ps;
}

// Values where a quotient estimate is most likely to be off: around multiples
// of p, around powers of two, and at the top of the 64-bit range.
std::vector<uint64_t> extreme_values(uint32_t p) {
  const uint64_t P = p;
  // P is below 2^31, so P * P fits easily; (P - 1) * (P - 1) is the largest product of two reduced
  // operands.
  std::vector<uint64_t> xs{0, 1, P - 1, P, P + 1, 2 * P - 1, 2 * P, (P - 1) * (P - 1), P * P - 1, P * P,
                           ~uint64_t{0}, ~uint64_t{0} - 1, ~uint64_t{0} - P, (uint64_t{1} << 62) - 1,
                           uint64_t{1} << 62, uint64_t{1} << 63, (uint64_t{1} << 63) - 1};
  for (int s = 1; s < 64; ++s) {
    const uint64_t t = uint64_t{1} << s;
    xs.push_back(t - 1);
    xs.push_back(t + 1);
    const uint64_t m = t / P * P;  // the largest multiple of p not above 2^s
    xs.push_back(m);
    // m is 0 while 2^s is below p, and m - 1 would then wrap round. For p = 7, s = 3 gives 7 and
    // 6.
    if (m) xs.push_back(m - 1);
  }
  const uint64_t top = ~uint64_t{0} / P * P;  // the largest 64-bit multiple of p
  xs.push_back(top);
  // Remainder p - 1, right beside a remainder of 0, so a quotient off by one shows on either side.
  xs.push_back(top - 1);
  return xs;
}

TEST(FieldReduce, EqualsPlainRemainderForManyPrimes) {
  std::mt19937_64 rng(2024);
  for (uint32_t p : many_primes()) {
    const kelbo::Field F = field_make(p);
    for (uint64_t x : extreme_values(p)) ASSERT_EQ(field_reduce(F, x), x % p) << "p = " << p << ", x = " << x;
    for (int i = 0; i < 3000; ++i) {
      // Below 2^62, the range that holds every product of two residues.
      const uint64_t x62 = rng() >> 2;
      ASSERT_EQ(field_reduce(F, x62), x62 % p) << "p = " << p << ", x = " << x62;
      const uint64_t x64 = rng();
      ASSERT_EQ(field_reduce(F, x64), x64 % p) << "p = " << p << ", x = " << x64;
    }
  }
}

TEST(FieldMul, EqualsPlainProductRemainderForManyPrimes) {
  std::mt19937_64 rng(99);
  for (uint32_t p : many_primes()) {
    const kelbo::Field F = field_make(p);
    // 2 % p keeps the list reduced for p = 2, where it becomes 0, 1, 0, 1, 0, 1.
    const uint32_t edges[] = {0, 1, 2 % p, p / 2, p - 2, p - 1};
    for (uint32_t a : edges)
      for (uint32_t b : edges)
        ASSERT_EQ(field_mul(F, a, b), static_cast<uint64_t>(a) * b % p) << "p = " << p << ": " << a << " * " << b;
    for (int i = 0; i < 3000; ++i) {
      const uint32_t a = static_cast<uint32_t>(rng() % p), b = static_cast<uint32_t>(rng() % p);
      ASSERT_EQ(field_mul(F, a, b), static_cast<uint64_t>(a) * b % p) << "p = " << p << ": " << a << " * " << b;
    }
  }
}

TEST(FieldAddSub, AgreeWithPlainArithmeticForManyPrimes) {
  std::mt19937_64 rng(5);
  for (uint32_t p : many_primes()) {
    const kelbo::Field F = field_make(p);
    for (int i = 0; i < 2000; ++i) {
      // The first four rounds pair p - 1 and p - 2 in every combination, the largest sums; later
      // rounds are random.
      const uint64_t a = (i < 4 ? p - 1 - i % 2 : rng()) % p, b = (i < 4 ? p - 1 - i / 2 : rng()) % p;
      ASSERT_EQ(field_add(F, static_cast<uint32_t>(a), static_cast<uint32_t>(b)), (a + b) % p) << p;
      // Adding p before subtracting b keeps the unsigned value from wrapping: for p = 5, 1 - 3
      // becomes 1 + 5 - 3 = 3.
      ASSERT_EQ(field_sub(F, static_cast<uint32_t>(a), static_cast<uint32_t>(b)), (a + p - b) % p) << p;
    }
  }
}

}  // namespace

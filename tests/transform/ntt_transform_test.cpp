// The root tables, the strided in-place transform in both directions and the
// exact convolution, against a direct DFT and schoolbook products.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "service/fft_limits.hpp"
#include "reference/prescribed_ntt.hpp"
#include "transform/ntt_reference.hpp"
#include "support/engines.hpp"
#include "transform/owned_tables.hpp"
#include "kernels/field.hpp"
#include "reference/naive.hpp"

namespace {

using nttref::kPrime;

std::vector<uint32_t> random_residues(std::mt19937_64& rng, size_t n, uint64_t m) {
  std::vector<uint32_t> v(n);
  for (auto& c : v) c = static_cast<uint32_t>(rng() % m);
  return v;
}

TEST(NttTables, RootsHaveTheirOrders) {
  support::use_prime(2);
  // 2 and 8 are the edge cases, where 2 * D is itself a power of two: the size must be strictly
  // greater, so D = 8 gives 32 points, not 16, and meets the upper bound 4 * D exactly.
  for (uint32_t D : {1u, 2u, 5u, 8u, 1000u, 2000u}) {
    nttref::OwnedTables tables(D);
    ASSERT_TRUE(reference::ntt_build_tables(tables.t, D, support::current_prime)) << D;
    const uint32_t H = static_cast<uint32_t>(tables.roots.size());
    const uint64_t N = 2 * uint64_t{H};
    EXPECT_EQ(uint64_t{1} << tables.t.ntt_log_size, N) << D;
    EXPECT_GT(N, 2 * uint64_t{D}) << D;
    EXPECT_LE(N, 4 * uint64_t{D}) << D;
    // Index 1 exists even for the smallest bound: D = 1 gives 4 points and so 2 stored roots. The
    // table holds only half the powers, since w^(i + N/2) = -w^i.
    const uint64_t w = tables.roots[1];
    EXPECT_EQ(w, nttref::root_of_order_two_to(tables.t.ntt_log_size)) << D;
    EXPECT_EQ(nttref::pow(w, N), 1u) << D;
    EXPECT_EQ(nttref::pow(w, N / 2), kPrime - 1) << D;
    for (uint32_t i = 0; i < H; ++i) {
      ASSERT_EQ(tables.roots[i], nttref::pow(w, i)) << "D=" << D << " i=" << i;
      ASSERT_EQ(uint64_t{tables.roots[i]} * tables.inverse_roots[i] % kPrime, 1u) << "D=" << D << " i=" << i;
    }
  }
}

TEST(NttTables, RefusalLeavesTablesUnfilled) {
  support::use_prime(997);
  nttref::OwnedTables tables(1000);
  testing::internal::CaptureStderr();
  EXPECT_FALSE(reference::ntt_build_tables(tables.t, 1000, support::current_prime));
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Primal FFT works only when (field characteristic)^2 * maxdeg <= 2013265921!\n");
  // Poison still in place shows that the refusal came before the tables were filled. Slot 0 is
  // left out, so nothing is claimed about it.
  for (size_t i = 1; i < tables.roots.size(); ++i) {
    ASSERT_EQ(tables.roots[i], nttref::kPoison) << i;
    ASSERT_EQ(tables.inverse_roots[i], nttref::kPoison) << i;
  }
}

TEST(NttBitReverse, AgreesWithReversingBitByBit) {
  std::mt19937_64 rng(3);
  for (uint32_t L = 1; L <= 32; ++L) {
    for (int k = 0; k < 50; ++k) {
      const uint32_t i = static_cast<uint32_t>(L == 32 ? rng() : rng() % (uint64_t{1} << L));
      ASSERT_EQ(reference::bit_reverse(i, L), nttref::reverse_bits(i, L)) << "i=" << i << " L=" << L;
    }
  }
}

// Tables for N_max = 2048 serve every smaller 2^L by striding; each result
// must be the DFT with a primitive 2^L-th root, forward and inverse.
TEST(NttTransform, StridedTransformIsTheDirectDft) {
  support::use_prime(2);
  nttref::OwnedTables tables(1000);
  ASSERT_TRUE(reference::ntt_build_tables(tables.t, 1000, support::current_prime));
  // The first power of two above 2 * 1000 is 2048 = 2^11, which makes 11 the largest L the loop
  // below may ask for.
  ASSERT_EQ(tables.t.ntt_log_size, 11u);
  std::mt19937_64 rng(21);
  for (uint32_t L = 0; L <= 11; ++L) {
    const std::vector<uint32_t> a = random_residues(rng, size_t{1} << L, kPrime);
    const uint64_t w = nttref::root_of_order_two_to(L);
    std::vector<uint32_t> data = nttref::scatter_reversed(a, L);
    reference::ntt_transform(tables.t, L, data.data(), tables.roots.data());
    EXPECT_EQ(data, nttref::dft(a, w)) << "forward, L=" << L;
    // The transform works in place and has overwritten data, so the input is scattered afresh for
    // the inverse direction.
    data = nttref::scatter_reversed(a, L);
    reference::ntt_transform(tables.t, L, data.data(), tables.inverse_roots.data());
    // By Fermat, w^(kPrime - 2) is the inverse of w. The expected values carry no factor 1 / 2^L:
    // the transform leaves that scaling to its caller.
    EXPECT_EQ(data, nttref::dft(a, nttref::pow(w, kPrime - 2))) << "inverse, L=" << L;
  }
}

TEST(NttTransform, InverseAfterForwardGivesBackTheInput) {
  support::use_prime(2);
  nttref::OwnedTables tables(2000);
  ASSERT_TRUE(reference::ntt_build_tables(tables.t, 2000, support::current_prime));
  std::mt19937_64 rng(4);
  for (uint32_t L = 0; L <= tables.t.ntt_log_size; ++L) {
    const std::vector<uint32_t> a = random_residues(rng, size_t{1} << L, kPrime);
    std::vector<uint32_t> data = nttref::scatter_reversed(a, L);
    reference::ntt_transform(tables.t, L, data.data(), tables.roots.data());
    // The forward result comes out in natural order while the next transform expects bit-reversed
    // input, so it is scattered again in between.
    data = nttref::scatter_reversed(data, L);
    reference::ntt_transform(tables.t, L, data.data(), tables.inverse_roots.data());
    // The two transforms together multiply each value by 2^L. For L = 1, (3, 5) becomes (8, -2)
    // and then (6, 10), and multiplying by the inverse of 2 restores (3, 5).
    const uint64_t n_inv = nttref::pow(uint64_t{1} << L, kPrime - 2);
    for (auto& v : data) v = static_cast<uint32_t>(v * n_inv % kPrime);
    EXPECT_EQ(data, a) << "L=" << L;
  }
}

// c_0 .. c_s of ntt_convolve, read from ntt_buffer_b and taken modulo p.
naive::Poly convolve(nttref::OwnedTables& tables, const naive::Poly& a, const naive::Poly& b, uint32_t L,
                     uint64_t p) {
  std::vector<uint32_t> a32(a.begin(), a.end()), b32(b.begin(), b.end());
  // Takes degrees, not lengths, so both operands need at least one coefficient. The 2^L points
  // must hold all a.size() + b.size() - 1 product coefficients, or the upper ones would wrap
  // around onto the lower.
  reference::ntt_convolve(tables.t, static_cast<uint32_t>(p), a32.data(), static_cast<uint32_t>(a.size() - 1),
                          b32.data(),
                      static_cast<uint32_t>(b.size() - 1), L);
  naive::Poly c(tables.b.begin(), tables.b.begin() + (a.size() + b.size() - 1));
  for (auto& v : c) v %= p;
  naive::trim(c);
  return c;
}

TEST(NttConvolve, DegreeTwelveTimesAConstantIsTheScalarMultiple) {
  support::use_prime(991);
  nttref::OwnedTables tables(1000);
  ASSERT_TRUE(reference::ntt_build_tables(tables.t, 1000, support::current_prime));
  std::mt19937_64 rng(12);
  // The product has 13 coefficients and fits the 16 points of L = 4. The factor 990 is -1 modulo
  // 991, so it negates a.
  for (uint64_t c : {1ull, 2ull, 990ull}) {
    const naive::Poly a = naive::random_poly(rng, 12, 991);
    EXPECT_EQ(convolve(tables, a, {c}, 4, 991), naive::mul(a, {c}, 991)) << c;
  }
}

// Products against the schoolbook one over the largest field the size takes,
// at the smallest and at larger transform sizes, and with every coefficient
// p - 1, where the integer sums are largest.
TEST(NttConvolve, ExactProductsModuloTheField) {
  const uint32_t p = 991;  // 991^2 * 2048 <= 2013265921 < 997^2 * 2048
  support::use_prime(p);
  nttref::OwnedTables tables(1000);
  ASSERT_TRUE(reference::ntt_build_tables(tables.t, 1000, support::current_prime));
  std::mt19937_64 rng(6);
  // Several pairs fill their transform exactly: 15 x 0 has 16 coefficients, 100 x 27 has 128, and
  // 511 x 512 and 1000 x 23 have 1024. 16 x 0 has 17 and must move up to 32 points.
  const struct {
    size_t da, db;
  } sizes[] = {{12, 0}, {6, 6}, {15, 0}, {16, 0}, {100, 27}, {511, 512}, {1000, 23}, {1000, 1000}};
  for (const auto& s : sizes) {
    const naive::Poly a = naive::random_poly(rng, s.da, p), b = naive::random_poly(rng, s.db, p);
    uint32_t L = 0;
    while ((size_t{1} << L) < s.da + s.db + 1) ++L;
    // Steps of two keep the run short while still reaching larger strides: 12 x 0 starts at L = 4
    // and is tried at 4, 6, 8 and 10. The tables end at 11.
    for (uint32_t l = L; l <= 11; l += 2)
      EXPECT_EQ(convolve(tables, a, b, l, p), naive::mul(a, b, p)) << s.da << " x " << s.db << " L=" << l;
    // For 1000 x 1000 the middle sum is 1001 * 990^2 = 981080100, still below the transform prime,
    // so it does not wrap before the reduction modulo p.
    const naive::Poly full_a(s.da + 1, p - 1), full_b(s.db + 1, p - 1);
    EXPECT_EQ(convolve(tables, full_a, full_b, L, p), naive::mul(full_a, full_b, p)) << s.da << " x " << s.db;
  }
}

}  // namespace

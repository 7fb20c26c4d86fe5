// The transform's constants and the three limits of ntt_check / ntt_setup,
// with their exact messages, in the order they are checked.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "service/fft_limits.hpp"
#include "reference/prescribed_ntt.hpp"
#include "transform/ntt_reference.hpp"
#include "support/engines.hpp"
#include "kernels/field.hpp"

namespace {

const std::string kNotPowerOfTwo6 = "Primal FFT works only when degree is power of two, not with 6!\n";
const std::string kTooLarge = "Primal FFT works only with polynomials of degree <= 134217728!\n";
const std::string kFieldTooLarge =
    "Primal FFT works only when (field characteristic)^2 * maxdeg <= 2013265921!\n";

// ntt_check's verdict and what it printed.
std::pair<bool, std::string> check(uint32_t p, uint32_t N) {
  // Has to come first, because it selects the field that current_prime stands for in the call to
  // ntt_check.
  support::use_prime(p);
  testing::internal::CaptureStderr();
  const kelbo::Refusal limit = kelbo::ntt_check(N, support::current_prime);
  std::fputs(limit.message.c_str(), stderr);
  return {!limit, testing::internal::GetCapturedStderr()};
}

// A power of 1 at 2^27 shows only that the order divides 2^27. The power at 2^26 being 2013265920,
// which is -1 modulo the prime, rules out the smaller orders.
TEST(NttConstants, BaseRootHasOrderTwoToThe27) {
  EXPECT_EQ(kelbo::ntt_prime, nttref::kPrime);
  EXPECT_EQ(reference::ntt_base_root, nttref::kBaseRoot);
  EXPECT_EQ(nttref::pow(nttref::kBaseRoot, uint64_t{1} << 27), 1u);
  EXPECT_EQ(nttref::pow(nttref::kBaseRoot, uint64_t{1} << 26), 2013265920u);
  // The program's own powering agrees.
  EXPECT_EQ(reference::ntt_pow(reference::ntt_base_root, 1u << 27), 1u);
  EXPECT_EQ(reference::ntt_pow(reference::ntt_base_root, 1u << 26), 2013265920u);
}

TEST(NttCheck, LimitsAndMessages) {
  // Rows that break two limits at once fix the order of the tests: 2147483647 with 6 points must
  // report the power of two, and 997 with 2^28 points must report the size. For the largest
  // transform, 3^2 * 2^27 = 1207959552 fits and 5^2 * 2^27 = 3355443200 does not.
  const struct {
    uint32_t p, N;
    bool ok;
    std::string message;
    const char* what;
  } rows[] = {
      {991, 2048, true, "", "991^2 * 2048 fits (D = 1000)"},
      {997, 2048, false, kFieldTooLarge, "997^2 * 2048 does not fit"},
      {22433, 4, true, "", "largest prime for D = 1"},
      {22441, 4, false, kFieldTooLarge, "next prime for D = 1"},
      {701, 4096, true, "", "largest prime for D = 2000"},
      {709, 4096, false, kFieldTooLarge, "next prime for D = 2000"},
      {44867, 1, true, "", "largest prime below the square root of the transform prime"},
      {3, 134217728, true, "", "the largest transform over GF(3)"},
      {5, 134217728, false, kFieldTooLarge, "the largest transform over GF(5)"},
      {2, 6, false, kNotPowerOfTwo6, "6 points"},
      {2, 12, false, "Primal FFT works only when degree is power of two, not with 12!\n", "12 points"},
      {2147483647, 6, false, kNotPowerOfTwo6, "the power-of-two test comes first"},
      {2, 268435456, false, kTooLarge, "2^28 points"},
      {997, 268435456, false, kTooLarge, "the size test comes before the field test"},
      {2, 134217728, true, "", "2^27 points"},
      {2, 1, true, "", "one point"},
  };
  for (const auto& r : rows) {
    const auto [ok, err] = check(r.p, r.N);
    EXPECT_EQ(ok, r.ok) << r.what;
    EXPECT_EQ(err, r.message) << r.what;
  }
}

// Above floor(sqrt(2013265921)) = 44869 no size is small enough, also where
// p^2 wraps around 32 bits (65537^2 = 131073 and (2^31 - 1)^2 = 1 mod 2^32).
TEST(NttCheck, PrimesAbove44869RefusedForEverySize) {
  // 44879^2 = 2014124641 is just over the limit and 46349^2 = 2148229801 is past 2^31. 92683^2
  // leaves only 203897 modulo 2^32, so a 32-bit square would let it through at small sizes.
  for (uint32_t p : {44879u, 46349u, 65537u, 92683u, 131071u, 2147483647u}) {
    // Each size here is a power of two within the size limit, so the field test alone can refuse.
    for (uint32_t k = 0; k <= 27; ++k) {
      const auto [ok, err] = check(p, 1u << k);
      EXPECT_FALSE(ok) << "p=" << p << " N=2^" << k;
      EXPECT_EQ(err, kFieldTooLarge) << "p=" << p << " N=2^" << k;
    }
  }
}

// The root handed back has order exactly N and is the base root squared
// 27 - log2 N times.
TEST(NttSetup, RootIsPrimitiveOfOrderN) {
  // With p = 2 the field limit holds up to the largest size, as 4 * 2^27 = 2^29, so each setup in
  // the loop should succeed.
  support::use_prime(2);
  for (uint32_t k = 0; k <= 27; ++k) {
    const uint32_t N = 1u << k;
    uint32_t root = 0;
    ASSERT_TRUE(reference::ntt_setup(N, support::current_prime, root)) << "N=2^" << k;
    EXPECT_EQ(root, nttref::root_of_order_two_to(k)) << "N=2^" << k;
    EXPECT_EQ(nttref::pow(root, N), 1u) << "N=2^" << k;
    if (k > 0) {
      // The order divides N = 2^k, and any smaller divisor also divides N / 2, so -1 here proves
      // the order is exactly N. One point has no half size, hence the guard: its root is simply 1.
      EXPECT_EQ(nttref::pow(root, N / 2), nttref::kPrime - 1) << "N=2^" << k;
    }
  }
}

TEST(NttSetup, RefusesWithTheCheckMessage) {
  // One row for each limit, and each row breaks only that one, so the message identifies the test
  // that refused.
  const struct {
    uint32_t p, N;
    std::string message;
  } rows[] = {{2, 6, kNotPowerOfTwo6}, {2, 268435456, kTooLarge}, {997, 2048, kFieldTooLarge}};
  for (const auto& r : rows) {
    support::use_prime(r.p);
    uint32_t root = 0;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(reference::ntt_setup(r.N, support::current_prime, root)) << r.N;
    EXPECT_EQ(testing::internal::GetCapturedStderr(), r.message) << r.N;
  }
}

}  // namespace

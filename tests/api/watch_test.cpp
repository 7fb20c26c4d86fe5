// A Factorizer's watch and the interface's newer entries: progress reports
// that rise to their totals stage by stage, a cancel flag that stops a long
// call from another thread and leaves the Factorizer usable, signed
// coefficients taken exactly, fields of every integer type, and the
// version.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <climits>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "api_check.hpp"

namespace apitest {
namespace {

struct Report {
  std::string stage;
  std::uint64_t done, total;
};

void record(void* to, const char* stage, std::uint64_t done, std::uint64_t total) {
  static_cast<std::vector<Report>*>(to)->push_back({stage, done, total});
}

TEST(Watch, ProgressRisesToEachStagesTotal) {
  std::mt19937_64 rng(3);
  const Coefficients c = coefficients_of(random_poly(rng, 600, 65521));
  kelbo::Factorizer f{kelbo::PrimeField(65521)};
  std::vector<Report> seen;
  const std::thread::id caller = std::this_thread::get_id();
  f.watch(kelbo::Watch{nullptr, record, &seen});
  const kelbo::Factorization r = f.factor(c);
  EXPECT_TRUE(factors_correctly(c, r, 65521));
  ASSERT_FALSE(seen.empty());
  std::map<std::string, std::uint64_t> last;
  for (const Report& e : seen) {
    EXPECT_TRUE(e.stage == "square-free" || e.stage == "distinct-degree" || e.stage == "equal-degree") << e.stage;
    EXPECT_LE(e.done, e.total) << e.stage;
    if (e.stage != "equal-degree") {
      EXPECT_GE(e.done, last[e.stage]) << e.stage << " went back";  // the others restart with each group
    }
    last[e.stage] = e.done;
  }
  EXPECT_EQ(seen.front().stage, "square-free");
  EXPECT_EQ(last["square-free"], 1u);
  EXPECT_GT(last["distinct-degree"], 0u);
  EXPECT_EQ(std::this_thread::get_id(), caller);
  // Replaced by an empty watch: nothing more is reported.
  f.watch({});
  const std::size_t before = seen.size();
  f.factor(c);
  EXPECT_EQ(seen.size(), before);
}

TEST(WatchWithSeveralThreads, CancelStopsALongCallAndTheFactorizerGoesOn) {
  for (unsigned threads : {1u, 4u}) {
    std::mt19937_64 rng(8);
    const Coefficients big = coefficients_of(random_poly(rng, 8000, 2147483647));
    kelbo::Factorizer f(kelbo::PrimeField(2147483647), threads);
    std::atomic<bool> cancel{false};
    f.watch(kelbo::Watch{&cancel, nullptr, nullptr});
    std::thread canceller([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(30));
      cancel = true;
    });
    try {
      f.factor(big);
      ADD_FAILURE() << "not cancelled, threads " << threads;
    } catch (const kelbo::Error& e) {
      EXPECT_EQ(e.status(), kelbo::Status::cancelled);
      EXPECT_STREQ(e.what(), "Cancelled!\n");
    }
    canceller.join();
    cancel = false;
    const Coefficients small = coefficients_of(random_poly(rng, 300, 2147483647));
    EXPECT_TRUE(factors_correctly(small, f.factor(small), 2147483647)) << threads;
  }
}

// Cancelled once the giant steps' counters move: the threads that share the
// giant steps, interval products and gcds, some waiting for others' pieces,
// all stop, and the Factorizer goes on.
struct CancelLater {
  std::atomic<bool> cancel{false};
  std::uint64_t at = 0;  // the distinct-degree counter to cancel at
};

void cancel_at_counter(void* to, const char* stage, std::uint64_t done, std::uint64_t) {
  auto* c = static_cast<CancelLater*>(to);
  if (std::string(stage) == "distinct-degree" && done >= c->at) c->cancel = true;
}

TEST(WatchWithSeveralThreads, CancelAmongTheGiantStepsStopsEveryThread) {
  std::mt19937_64 rng(9);
  const Coefficients big = coefficients_of(random_poly(rng, 1000, 65521));
  for (unsigned threads : {2u}) {
    kelbo::Factorizer f(kelbo::PrimeField(65521), threads);
    CancelLater later;
    later.at = 23 + 2;  // t = 23 baby steps' counters, then the first giant round's
    f.watch(kelbo::Watch{&later.cancel, cancel_at_counter, &later});
    try {
      f.factor(big);
      ADD_FAILURE() << "not cancelled, threads " << threads;
    } catch (const kelbo::Error& e) {
      EXPECT_EQ(e.status(), kelbo::Status::cancelled);
    }
    f.watch({});
    const Coefficients small = coefficients_of(random_poly(rng, 300, 65521));
    EXPECT_TRUE(factors_correctly(small, f.factor(small), 65521)) << threads;
  }
}

TEST(Interface, SignedCoefficientsAreTakenExactly) {
  const kelbo::PrimeField gf5(5);
  const std::vector<std::int64_t> minus_one{-1, 1};  // x - 1 = x + 4
  EXPECT_EQ(kelbo::format(kelbo::factor(gf5, std::span<const std::int64_t>(minus_one))), "(x+4)\n");
  const std::vector<std::int64_t> extremes{INT64_MIN, INT64_MAX, 1};
  const std::vector<std::uint32_t> residues{static_cast<std::uint32_t>((INT64_MIN % 5 + 5) % 5),
                                            static_cast<std::uint32_t>(INT64_MAX % 5), 1};
  EXPECT_EQ(kelbo::factor(gf5, std::span<const std::int64_t>(extremes)), kelbo::factor(gf5, residues));
  kelbo::Factorizer f(gf5);
  EXPECT_EQ(f.factor("x^2 - 1"), f.factor(std::vector<std::int64_t>{-1, 0, 1}));
  EXPECT_TRUE(f.is_irreducible(std::vector<std::int64_t>{-3, 0, 1}));  // x^2 + 2 over GF(5)
}

TEST(Interface, FieldsFromEveryIntegerType) {
  EXPECT_EQ(kelbo::PrimeField(short{7}).prime(), 7u);
  EXPECT_EQ(kelbo::PrimeField(2147483647ull).prime(), 2147483647u);
  const struct {
    long long p;
    kelbo::Status status;
    const char* message;
  } refused[] = {
      {-5, kelbo::Status::field_unreadable, "Error parsing size of finite field '-5'!\n"},
      {LLONG_MIN, kelbo::Status::field_unreadable, "Error parsing size of finite field '-9223372036854775808'!\n"},
      {4294967296ll, kelbo::Status::field_too_large, "Finite field with 4294967296 elements is too large!\n"},
      {2147483648ll, kelbo::Status::field_too_large, "Finite field with 2147483648 elements is too large!\n"},
      {1, kelbo::Status::field_not_prime, "Unsupported nonprimal finite field size 1!\n"},
  };
  for (const auto& r : refused) {
    try {
      kelbo::PrimeField f(r.p);
      ADD_FAILURE() << r.p << " taken";
    } catch (const kelbo::Error& e) {
      EXPECT_EQ(e.status(), r.status) << r.p;
      EXPECT_STREQ(e.what(), r.message) << r.p;
    }
  }
  try {
    kelbo::PrimeField f(18446744073709551615ull);
    ADD_FAILURE() << "2^64 - 1 taken";
  } catch (const kelbo::Error& e) {
    EXPECT_STREQ(e.what(), "Finite field with 18446744073709551615 elements is too large!\n");
  }
}

TEST(Interface, EmptyFactorHasDegreeZero) { EXPECT_EQ(kelbo::Factor{}.degree(), 0u); }

// The threads of this process, as the kernel lists them.
std::size_t threads_now() {
  std::size_t n = 0;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) n += entry.is_directory();
  return n;
}

// A Factorizer allowed 1024 threads starts none for polynomials that do not
// pay for one, and some for one that does.
TEST(InterfaceWithSeveralThreads, HelpersStartWhenAPolynomialWouldUseThem) {
  const std::size_t before = threads_now();
  kelbo::Factorizer f(kelbo::PrimeField(65521), 1024);
  EXPECT_TRUE(factors_correctly(Coefficients{3, 0, 1}, f.factor(Coefficients{3, 0, 1}), 65521));
  std::mt19937_64 rng(12);
  const Coefficients mid = coefficients_of(random_poly(rng, 300, 65521));
  EXPECT_TRUE(factors_correctly(mid, f.factor(mid), 65521));
  EXPECT_EQ(threads_now(), before) << "degree 300 takes one thread";
  const Coefficients large = coefficients_of(random_poly(rng, 1600, 65521));
  kelbo::Factorizer alone(kelbo::PrimeField(65521));
  EXPECT_EQ(f.factor(large), alone.factor(large)) << "the same factors on helper threads";
  EXPECT_GT(threads_now(), before) << "degree 1600 pays for helpers";
}

}  // namespace
}  // namespace apitest

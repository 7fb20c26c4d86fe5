// Calls from several threads at once: distinct Factorizers and C handles,
// one-off calls sharing a field and input, format() on shared results, and a
// shared Factorizer and C handle, whose calls take turns. Every result is
// judged after the threads have joined.
#include <gtest/gtest.h>

#include <thread>

#include "api_check.hpp"
#include "kelbo/kelbo.h"

namespace apitest {
namespace {

constexpr int kThreads = 6;
constexpr int kPerThread = 24;

struct Job {
  std::uint32_t p;
  Coefficients c;
  kelbo::Factorization result;
  std::string line;
};

// kThreads lists of kPerThread random polynomials, thread t over the field
// kPrimes[t % size].
std::vector<std::vector<Job>> make_jobs(std::uint64_t seed) {
  std::mt19937_64 rng(seed);
  std::vector<std::vector<Job>> jobs(kThreads);
  for (int t = 0; t < kThreads; ++t) {
    const std::uint32_t p = kPrimes[t % kPrimes.size()];
    for (int i = 0; i < kPerThread; ++i) jobs[t].push_back({p, coefficients_of(random_poly(rng, rng() % 50, p)), {}, {}});
  }
  return jobs;
}

template <class Work>
void on_threads(Work&& work) {
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) threads.emplace_back([&work, t] { work(t); });
  for (std::thread& th : threads) th.join();
}

void judge(const std::vector<std::vector<Job>>& jobs) {
  for (const auto& list : jobs) {
    for (const Job& j : list) {
      EXPECT_TRUE(factors_correctly(j.c, j.result, j.p));
      EXPECT_EQ(j.line, kelbo::format(j.result));
    }
  }
}

TEST(Threads, DistinctFactorizers) {
  auto jobs = make_jobs(1);
  on_threads([&](int t) {
    kelbo::Factorizer own{kelbo::PrimeField(jobs[t][0].p)};
    for (Job& j : jobs[t]) {
      own.factor(j.c, j.result);
      j.line = kelbo::format(j.result);
    }
  });
  judge(jobs);
}

TEST(Threads, DistinctCHandles) {
  auto jobs = make_jobs(2);
  on_threads([&](int t) {
    kelbo_factorizer* f = nullptr;
    kelbo_result* r = nullptr;
    if (kelbo_factorizer_new(1, &f) != KELBO_OK || kelbo_result_new(&r) != KELBO_OK ||
        kelbo_set_field(f, jobs[t][0].p) != KELBO_OK)
      return;
    char line[8192];
    for (Job& j : jobs[t]) {
      if (kelbo_factor(f, j.c.data(), j.c.size(), r) != KELBO_OK) break;
      j.result.leading = kelbo_result_leading(r);
      for (std::size_t i = 0; i < kelbo_result_count(r); ++i) {
        const std::uint32_t* c = kelbo_result_coefficients(r, i);
        j.result.factors.push_back({Coefficients(c, c + kelbo_result_degree(r, i) + 1), kelbo_result_multiplicity(r, i)});
      }
      if (kelbo_format(r, line, sizeof line, nullptr) == KELBO_OK) j.line = line;
    }
    kelbo_result_free(r);
    kelbo_factorizer_free(f);
  });
  judge(jobs);
}

// One field value, one input and one result, read by every thread at once:
// the one-off calls over the shared field and input, and format() of the
// shared result.
TEST(Threads, SharedImmutableValues) {
  std::mt19937_64 rng(3);
  const kelbo::PrimeField field(65521);
  const Coefficients input = coefficients_of(random_poly(rng, 80, 65521));
  const kelbo::Factorization shared = kelbo::factor(field, input);
  ASSERT_TRUE(factors_correctly(input, shared, 65521));
  const std::string line = kelbo::format(shared);
  std::vector<std::vector<kelbo::Factorization>> results(kThreads);
  std::vector<std::vector<std::string>> lines(kThreads);
  std::vector<std::vector<int>> irreducible(kThreads);
  on_threads([&](int t) {
    for (int i = 0; i < 2; ++i) {
      results[t].push_back(kelbo::factor(field, input));
      lines[t].push_back(kelbo::format(shared));
      irreducible[t].push_back(kelbo::is_irreducible(field, input));
    }
  });
  const bool want = shared.factors.size() == 1 && shared.factors[0].multiplicity == 1;
  for (int t = 0; t < kThreads; ++t) {
    for (const auto& r : results[t]) EXPECT_EQ(r, shared);
    for (const auto& l : lines[t]) EXPECT_EQ(l, line);
    for (int b : irreducible[t]) EXPECT_EQ(b != 0, want);
  }
}

// One Factorizer with a pool for every thread, over one field: its calls
// take turns and each gets its own answer.
TEST(Threads, SharedFactorizer) {
  auto jobs = make_jobs(4);
  std::mt19937_64 rng(4);
  for (auto& list : jobs)
    for (Job& j : list) j.p = 101;
  // Two past the degrees where the stages split their work over the pool.
  for (int t = 0; t < 2; ++t) jobs[t].insert(jobs[t].begin() + t, {101, coefficients_of(random_poly(rng, 400, 101)), {}, {}});
  kelbo::Factorizer shared(kelbo::PrimeField(101), 3);
  on_threads([&](int t) {
    for (Job& j : jobs[t]) {
      j.result = shared.factor(j.c);
      j.line = kelbo::format(j.result);
    }
  });
  judge(jobs);
}

TEST(Threads, SharedCHandle) {
  auto jobs = make_jobs(5);
  kelbo_factorizer* f = nullptr;
  ASSERT_EQ(kelbo_factorizer_new(1, &f), KELBO_OK);
  ASSERT_EQ(kelbo_set_field(f, 2147483647u), KELBO_OK);
  on_threads([&](int t) {
    kelbo_result* r = nullptr;  // each thread's own result
    if (kelbo_result_new(&r) != KELBO_OK) return;
    char line[8192];
    for (Job& j : jobs[t]) {
      j.p = 2147483647u;
      if (kelbo_factor(f, j.c.data(), j.c.size(), r) != KELBO_OK) break;
      j.result.leading = kelbo_result_leading(r);
      for (std::size_t i = 0; i < kelbo_result_count(r); ++i) {
        const std::uint32_t* c = kelbo_result_coefficients(r, i);
        j.result.factors.push_back({Coefficients(c, c + kelbo_result_degree(r, i) + 1), kelbo_result_multiplicity(r, i)});
      }
      if (kelbo_format(r, line, sizeof line, nullptr) == KELBO_OK) j.line = line;
    }
    kelbo_result_free(r);
  });
  kelbo_factorizer_free(f);
  judge(jobs);
}

}  // namespace
}  // namespace apitest

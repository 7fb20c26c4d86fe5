// Factoring with a pool gives the same list as without one, at every thread
// count: random dense inputs past the distinct-degree stage's round degree
// and the composition split degree, inputs with many factors of one degree
// for the equal-degree stage, over GF(p) and over GF(2) on the packed engine;
// some of the one-thread lists are judged by the independent checker. The progress text at
// -vv is the same too.
#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <string>
#include <vector>

#include "engine/thread_pool.hpp"
#include "factor/distinct_degree.hpp"
#include "factor/driver.hpp"
#include "factor/known_factors.hpp"
#include "factor/memory_need.hpp"
#include "gf2/gf2_engine.hpp"
#include "support/engines.hpp"
#include "support/valgrind.hpp"
#include "support/factor_assert.hpp"

namespace {

using naive::Poly;

// The progress text a Progress sink writes, kept.
struct Captured {
  std::string text;
  kelbo::ProgressWriter writer{[](void* to, const char* s, std::size_t n, bool) {
                                 static_cast<std::string*>(to)->append(s, n);
                               },
                               &text};
};

// The result line and -vv text of input over GF(p) with `threads` threads in
// all (1: no pool); the one-thread list judged when asked. Over GF(2)
// products split among threads from split_words words (0: the form's own).
std::pair<std::string, std::string> factor_with(uint32_t p, const Poly& input, unsigned threads, bool judge,
                                                std::size_t split_words = 0) {
  const uint32_t D = static_cast<uint32_t>(input.size() - 1);
  std::unique_ptr<kelbo::ThreadPool> pool;
  if (threads > 1) pool = std::make_unique<kelbo::ThreadPool>(threads, 99);
  kelbo::Workspace ws(threads * 7 + 1);
  Captured progress;
  const kelbo::Progress sink{2, &progress.writer};
  support::use_prime(p);
  const kelbo::Polynomial poly = support::block_of(input);
  kelbo::Factored out;
  if (p == 2) {
    kelbo::Gf2Kernel k = kelbo::gf2_kernel_for(kelbo::cpu_probe());
    if (split_words) k.split_words = split_words;
    const auto ctx = kelbo::gf2_context_build(k);
    kelbo::Gf2Engine e(*ctx, ws, D);
    e.pool = pool.get();
    e.helpers = threads - 1;
    kelbo::factor_polynomial(e, poly.get(), out, sink);
  } else {
    const auto ctx = kelbo::context_build(p, D, kelbo::cpu_probe());
    kelbo::Engine e(*ctx, ws, D);
    e.pool = pool.get();
    e.helpers = threads - 1;
    kelbo::factor_polynomial(e, poly.get(), out, sink);
  }
  if (threads == 1 && judge) {
    EXPECT_TRUE(support::is_factorization(input, out, p)) << "p=" << p << " degree " << D;
  }
  return {factorcheck::format_result_line(support::factors_of(out)), progress.text};
}

void same_at_every_thread_count(uint32_t p, const Poly& input, const std::string& what, bool judge,
                                std::size_t split_words = 0) {
  const auto one = factor_with(p, input, 1, judge, split_words);
  for (unsigned threads : {2u, 3u, 8u}) {
    const auto many = factor_with(p, input, threads, false, split_words);
    EXPECT_EQ(many.first, one.first) << what << " with " << threads << " threads";
    EXPECT_EQ(many.second, one.second) << "progress text of " << what << " with " << threads << " threads";
  }
}

TEST(ThreadedFactoring, DenseInputsGiveTheSameLines) {
  std::mt19937_64 rng(2026);
  const struct {
    uint32_t p;
    uint32_t degree;
    bool judge;
  } rows[] = {{3, 700, false}, {65521, 320, true}, {65521, 900, false}, {2147483647, 650, false}, {2, 1500, true},
                {101, 1300, false},  // intervals longer than square past degree 1000
                {2, kelbo::ddf_pipeline_degree + 1, false}};  // products beside the giant steps
  for (const auto& r : rows) {
    const Poly f = naive::random_poly(rng, r.degree, r.p, true);
    // The largest row's paths run under the sanitizers; under valgrind it
    // would take minutes.
    if (r.degree > 2000 && support::under_valgrind()) continue;
    same_at_every_thread_count(r.p, f, "p=" + std::to_string(r.p) + " degree " + std::to_string(r.degree), r.judge);
  }
}

// Pieces under way when their board stops (f settled) end at the engine's
// next check, quietly, unless the caller cancelled as well; the engine's
// views no longer see the board afterwards.
TEST(ThreadedFactoring, PiecesStopWithTheirBoard) {
  for (const bool asked : {false, true}) {
    kelbo::ThreadPool pool(3, 5);
    kelbo::Workspace ws(9);
    const auto ctx = kelbo::context_build(65521, 64, kelbo::cpu_probe());
    kelbo::Engine e(*ctx, ws, 64);
    e.pool = &pool;
    e.helpers = 2;
    std::atomic<bool> cancel{false};
    e.cancel = &cancel;
    kelbo::PieceBoard board;
    std::atomic<int> ran_out{0};
    auto run = [&] {
      kelbo::BoardStopsWork<kelbo::Engine> stops(e, board);
      kelbo::split_pieces(e, board, 4, [&](std::size_t k, kelbo::Engine& v) {
        if (k == 0) {
          if (asked) cancel.store(true);
          board.halt();
          return;
        }
        for (long i = 0; i < 100000000; ++i) v.check_cancel();  // work until the board stops
        ++ran_out;
      });
    };
    if (asked) {
      EXPECT_THROW(run(), kelbo::Cancelled);
    } else {
      EXPECT_NO_THROW(run());
    }
    EXPECT_EQ(ran_out.load(), 0) << "asked " << asked;
    EXPECT_EQ(e.enough, nullptr);
  }
}

// Over GF(2) the products split among the threads: from 8 words at degree
// 1200, every stage's products (judged).
TEST(ThreadedFactoring, Gf2SplitProductsGiveTheSameLines) {
  std::mt19937_64 rng(2027);
  const Poly small = naive::random_poly(rng, 1200, 2, true);
  same_at_every_thread_count(2, small, "GF(2) degree 1200, products split from 8 words", true, 8);
}

// Past the form's own split size (about 33000 bits; a few seconds, too long
// for the thread sanitizer's run, which takes the case above).
TEST(Gf2SplitFactoring, PastTheFormsSplitSizeGivesTheSameLines) {
  if (support::under_valgrind()) GTEST_SKIP() << "minutes under valgrind; the sanitizer build runs it";
  std::mt19937_64 rng(2029);
  const uint32_t past = static_cast<uint32_t>(64 * kelbo::gf2_kernel_for(kelbo::cpu_probe()).split_words + 300);
  const Poly large = naive::random_poly(rng, past, 2, true);
  same_at_every_thread_count(2, large, "GF(2) degree " + std::to_string(past), false);
}

// Many irreducible factors of one degree and some repeated ones: the
// equal-degree stage splits a large group, the square-free stage merges.
TEST(ThreadedFactoring, ManyFactorsOfOneDegree) {
  std::mt19937_64 rng(7);
  for (uint32_t p : {101u, 65521u}) {
    std::vector<Poly> taken;
    Poly f{1};
    for (int i = 0; i < 150; ++i) f = naive::mul(f, known::fresh_irreducible(rng, p, 2, taken), p);
    for (int i = 0; i < 3; ++i) f = naive::mul(f, naive::pow(known::fresh_irreducible(rng, p, 7, taken), 2, p), p);
    same_at_every_thread_count(p, f, "150 quadratics over GF(" + std::to_string(p) + ")", p == 101);
  }
  // 1200 distinct roots: halves of degree 200 and more split side by side,
  // and the counters of every 500 factors still come in order.
  Poly f{1};
  for (uint64_t a = 1; a <= 1200; ++a) f = naive::mul(f, Poly{65521 - a * 37 % 65521, 1}, 65521);
  same_at_every_thread_count(65521, f, "1200 linear factors", false);
}

}  // namespace

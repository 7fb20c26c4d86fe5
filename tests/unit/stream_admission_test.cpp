// A stream's admission of polynomials by memory: what fits beside the
// polynomials in flight goes at once, what does not waits until enough is
// released, and a polynomial alone always goes, however large; small ones,
// of which one a thread fits in a quarter of the memory, need no admission.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <thread>

#include "service/admission.hpp"

namespace {

using Scope = kelbo::MemoryAdmission::Scope;

// The admission of 4 workers on a machine of 1000 bytes: the floor is 62
// bytes.
struct Small {
  kelbo::MemoryAdmission admission{1000, 4};
};

// Whether a scope of `bytes`, made on another thread, is admitted within
// `patience`; the thread holds it until `let_go` is set. Waits that should end
// get a long patience (a loaded or checked run starts threads slowly), waits
// that should not end a short one.
struct Waiter {
  std::atomic<bool> done{false};
  std::atomic<bool> let_go{false};
  std::thread t;
  bool admitted_within(kelbo::MemoryAdmission& a, uint64_t bytes, std::chrono::milliseconds patience) {
    t = std::thread([this, &a, bytes] {
      Scope held(&a, bytes);
      done = true;
      while (!let_go) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    const auto until = std::chrono::steady_clock::now() + patience;
    while (!done && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    return done;
  }
  ~Waiter() {
    let_go = true;
    if (t.joinable()) t.join();
  }
};

TEST(StreamAdmission, WhatDoesNotFitWaitsForARelease) {
  Small m;
  std::optional<Scope> first(std::in_place, &m.admission, 600);
  Waiter w;
  EXPECT_FALSE(w.admitted_within(m.admission, 600, std::chrono::milliseconds(100))) << "600 + 600 bytes do not fit in 1000";
  first.reset();
  for (int i = 0; i < 10000 && !w.done; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  EXPECT_TRUE(w.done);
}

TEST(StreamAdmission, WhatFitsGoesAtOnce) {
  Small m;
  Scope first(&m.admission, 300);
  Waiter w;
  EXPECT_TRUE(w.admitted_within(m.admission, 600, std::chrono::seconds(20)));
}

TEST(StreamAdmission, APolynomialAloneGoesHoweverLarge) {
  Small m;
  Waiter w;
  EXPECT_TRUE(w.admitted_within(m.admission, 5000, std::chrono::seconds(20)));
}

TEST(StreamAdmission, SmallPolynomialsNeedNone) {
  Small m;
  Scope first(&m.admission, 900);
  Waiter w;
  EXPECT_TRUE(w.admitted_within(m.admission, 61, std::chrono::seconds(20))) << "below the floor of 1000 / (4 * 4)";
}

TEST(StreamAdmission, NoAdmissionAdmitsEverything) {
  Scope alone(nullptr, uint64_t{1} << 40);
  SUCCEED();
}

}  // namespace

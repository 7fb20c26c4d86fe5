// A stream's admission of polynomials by memory: what fits beside the
// polynomials in flight goes at once, what does not waits until enough is
// released, and a polynomial alone always goes, however large; small ones,
// of which one a thread fits in a quarter of the memory, need no admission.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "app/contexts.hpp"
#include "app/stream.hpp"

namespace {

using kelbo::RunSettings;
using kelbo::Stream;

// A stream of 4 workers on a machine of 1000 bytes: the floor is 62 bytes.
struct Small {
  kelbo::Contexts contexts;
  Stream stream{4, 1, RunSettings{0, false, kelbo::cpu_portable(), 1000}, contexts};
};

// Whether admit(bytes) on another thread returns within a short while.
bool admitted_soon(Stream& s, uint64_t bytes, std::thread& t, std::atomic<bool>& done) {
  t = std::thread([&s, bytes, &done] {
    s.admit(bytes);
    done = true;
  });
  for (int i = 0; i < 50 && !done; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  return done;
}

TEST(StreamAdmission, WhatDoesNotFitWaitsForARelease) {
  Small m;
  m.stream.admit(600);
  std::thread t;
  std::atomic<bool> done{false};
  EXPECT_FALSE(admitted_soon(m.stream, 600, t, done)) << "600 + 600 bytes do not fit in 1000";
  m.stream.release(600);
  t.join();
  EXPECT_TRUE(done);
  m.stream.release(600);
}

TEST(StreamAdmission, WhatFitsGoesAtOnce) {
  Small m;
  m.stream.admit(300);
  std::thread t;
  std::atomic<bool> done{false};
  EXPECT_TRUE(admitted_soon(m.stream, 600, t, done));
  t.join();
  m.stream.release(600);
  m.stream.release(300);
}

TEST(StreamAdmission, APolynomialAloneGoesHoweverLarge) {
  Small m;
  std::thread t;
  std::atomic<bool> done{false};
  EXPECT_TRUE(admitted_soon(m.stream, 5000, t, done));
  t.join();
  m.stream.release(5000);
}

TEST(StreamAdmission, SmallPolynomialsNeedNone) {
  Small m;
  m.stream.admit(900);
  std::thread t;
  std::atomic<bool> done{false};
  EXPECT_TRUE(admitted_soon(m.stream, 61, t, done)) << "below the floor of 1000 / (4 * 4)";
  t.join();
  m.stream.release(61);
  m.stream.release(900);
}

}  // namespace

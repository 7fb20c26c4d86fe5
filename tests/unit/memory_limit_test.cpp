// The process's memory limit: the readings of /proc/self/cgroup, the cgroup
// limit files and /proc/self/status on fixture texts, and the choice of the
// smallest bound.
#include <gtest/gtest.h>

#include <pthread.h>
#include <sys/resource.h>

#include <cstdio>
#include <latch>
#include <string>
#include <thread>
#include <vector>

#include "service/memory_limit.hpp"

namespace {

using kelbo::MemorySource;

// A limit counts only if the whole text is one unsigned decimal number, with or without the final
// newline. A unit, a sign, the word max or empty text gives no value. UINT64_MAX still parses,
// while one more (2^64) must give nullopt rather than wrap to 0.
TEST(MemoryLimit, CgroupLimitValues) {
  struct Case {
    const char* text;
    std::optional<uint64_t> value;
  };
  const Case cases[] = {
      {"max\n", std::nullopt},
      {"536870912\n", 536870912},
      {"536870912", 536870912},
      {"9223372036854771712\n", 9223372036854771712u},  // v1 without a limit: larger than any machine
      {"18446744073709551615\n", UINT64_MAX},
      {"18446744073709551616\n", std::nullopt},
      {"", std::nullopt},
      {"12 kB\n", std::nullopt},
      {"-1\n", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(kelbo::cgroup_limit_value(c.text), c.value) << c.text;
}

// The true flag asks for the v2 line, the one with an empty controller list (0::). False asks for
// the v1 line whose comma-separated list has memory as a whole entry, so cpu,memory matches but
// memoryx and name=memory do not.
TEST(MemoryLimit, CgroupPathsOfBothHierarchies) {
  const char* hybrid =
      "12:pids:/user.slice\n"
      "4:cpu,memory:/process/a7605c\n"
      "1:name=systemd:/user.slice/session-1.scope\n"
      "0::/user.slice/session-1.scope\n";
  EXPECT_EQ(kelbo::cgroup_path(hybrid, true), "/user.slice/session-1.scope");
  EXPECT_EQ(kelbo::cgroup_path(hybrid, false), "/process/a7605c");
  EXPECT_EQ(kelbo::cgroup_path("0::/\n", true), "/");
  EXPECT_EQ(kelbo::cgroup_path("0::/\n", false), std::nullopt);
  // memory only as part of another controller's name, or no v2 line at all.
  EXPECT_EQ(kelbo::cgroup_path("5:memoryx:/a\n6:name=memory:/b\n", false), std::nullopt);
  EXPECT_EQ(kelbo::cgroup_path("5:memory:/a\n", true), std::nullopt);
  EXPECT_EQ(kelbo::cgroup_path("7:blkio,memory:/c", false), "/c");  // no newline at the end
  EXPECT_EQ(kelbo::cgroup_path("", true), std::nullopt);
}

// The order runs from the deepest group up to the root, which is listed once, and a trailing slash
// adds no entry of its own.
TEST(MemoryLimit, PathAndAncestors) {
  using V = std::vector<std::string>;
  EXPECT_EQ(kelbo::cgroup_path_and_ancestors("/"), V{"/"});
  EXPECT_EQ(kelbo::cgroup_path_and_ancestors("/a"), (V{"/a", "/"}));
  EXPECT_EQ(kelbo::cgroup_path_and_ancestors("/a/b.scope/c/"), (V{"/a/b.scope/c", "/a/b.scope", "/a", "/"}));
}

// A field must match by its full name: Vm is a prefix of three lines here and still finds nothing.
// Values are in kB, so 3892 kB reads as 3985408 bytes.
TEST(MemoryLimit, StatusFields) {
  const char* status =
      "Name:\tkelbo\n"
      "VmPeak:\t   12000 kB\n"
      "VmSize:\t    3892 kB\n"
      "VmData:\t     352 kB\n";
  EXPECT_EQ(kelbo::status_bytes(status, "VmSize"), uint64_t{3892} * 1024);
  EXPECT_EQ(kelbo::status_bytes(status, "VmData"), uint64_t{352} * 1024);
  EXPECT_EQ(kelbo::status_bytes(status, "VmSwap"), std::nullopt);
  EXPECT_EQ(kelbo::status_bytes(status, "Vm"), std::nullopt);
}

// The bounds are listed as machine, address space, data, cgroup, and a 0 means that bound is
// absent, not that nothing is left. So {16G, 0, 3G, 0} gives 3G from data, and all zeros give
// unknown.
TEST(MemoryLimit, SmallestBoundAndItsSource) {
  const uint64_t G = uint64_t{1} << 30;
  struct Case {
    kelbo::MemoryBounds b;
    uint64_t bytes;
    MemorySource source;
  };
  const Case cases[] = {
      {{}, 0, MemorySource::unknown},
      {{16 * G, 0, 0, 0}, 16 * G, MemorySource::machine},
      {{16 * G, 2 * G, 0, 0}, 2 * G, MemorySource::address_space},
      {{16 * G, 0, 3 * G, 0}, 3 * G, MemorySource::data},
      {{16 * G, 4 * G, 3 * G, G}, G, MemorySource::cgroup},
      {{16 * G, 0, 0, 32 * G}, 16 * G, MemorySource::machine},
      {{0, 0, 0, G}, G, MemorySource::cgroup},
      {{16 * G, 1, 0, 0}, 1, MemorySource::address_space},  // used up: nothing fits
  };
  for (const Case& c : cases) {
    const kelbo::MemoryLimit m = kelbo::smallest_bound(c.b);
    EXPECT_EQ(m.bytes, c.bytes);
    EXPECT_EQ(m.source, c.source);
  }
}

// Returns an empty string if the file can't be opened; the caller then finds no VmSize and stops
// at its check for a size above 0.
std::string self_status() {
  std::string s;
  if (FILE* f = std::fopen("/proc/self/status", "r")) {
    char buf[4096];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) s.append(buf, n);
    std::fclose(f);
  }
  return s;
}

// This process under an address-space limit of its own: the bound is the
// limit less what it maps already, and the stack of each thread started
// since comes off it.
TEST(MemoryLimit, AddressSpaceLimitOfThisProcess) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "the sanitizers' shadow memory takes more address space than the limit leaves";
#endif
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_AS, &saved), 0);
  const uint64_t mapped_before = kelbo::status_bytes(self_status(), "VmSize").value_or(0);
  ASSERT_GT(mapped_before, 0u);
  const uint64_t limit = mapped_before + (uint64_t{1} << 30);
  // A soft limit can't be set above the hard one, so the lowering below would fail.
  if (saved.rlim_max != RLIM_INFINITY && saved.rlim_max < limit) GTEST_SKIP() << "the hard limit is lower";
  rlimit lowered = saved;
  // Only the soft limit changes, so the saved values can be put back without privileges.
  lowered.rlim_cur = limit;
  ASSERT_EQ(setrlimit(RLIMIT_AS, &lowered), 0);
  const kelbo::MemoryLimit alone = kelbo::process_memory_limit();
  kelbo::MemoryLimit threads;
  {
    // The latch keeps all four threads alive, and so their stacks mapped, while the second reading
    // is taken.
    std::latch go(1);
    std::vector<std::thread> four;
    for (int i = 0; i < 4; ++i) four.emplace_back([&] { go.wait(); });
    threads = kelbo::process_memory_limit();
    // Must come before the joins, which would otherwise wait forever.
    go.count_down();
    for (std::thread& t : four) t.join();
  }
  // Restored before the skip and the checks below, which may leave the test early and would pass
  // the lowered limit on to later tests.
  ASSERT_EQ(setrlimit(RLIMIT_AS, &saved), 0);
  if (alone.source != MemorySource::address_space) GTEST_SKIP() << "the machine or a cgroup allows less";
  EXPECT_EQ(alone.source, MemorySource::address_space);
  EXPECT_LE(alone.bytes, uint64_t{1} << 30);
  EXPECT_GT(alone.bytes, (uint64_t{1} << 30) - (uint64_t{64} << 20));  // a few pages mapped since
  EXPECT_EQ(threads.source, MemorySource::address_space);
  pthread_attr_t attr;
  ASSERT_EQ(pthread_attr_init(&attr), 0);
  std::size_t stack = 0;
  pthread_attr_getstacksize(&attr, &stack);
  pthread_attr_destroy(&attr);
  // With 8 MiB default stacks the difference must lie between 32 and 332 MiB. The subtraction is
  // unsigned, so a second reading above the first wraps to a huge value and fails the upper check.
  EXPECT_GE(alone.bytes - threads.bytes, 4 * uint64_t{stack});
  EXPECT_LE(alone.bytes - threads.bytes, 4 * uint64_t{stack} + (uint64_t{300} << 20));  // and their heaps
}

}  // namespace

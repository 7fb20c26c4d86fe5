// The memory this process may have: the smallest of the machine's memory, its
// address-space and data limits (less what it maps already) and the memory
// limit of its control group. Batch systems and containers set the last
// three; a process that takes only the machine's figure dies of a failed
// allocation where it should have refused the degree.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kelbo {

enum class MemorySource { unknown, machine, address_space, data, cgroup };

struct MemoryLimit {
  uint64_t bytes = 0;  // 0 when nothing is known
  MemorySource source = MemorySource::unknown;
};

// Each bound in bytes, 0 where there is none or it is unknown. The
// address-space and data bounds are what the limit leaves beside what the
// process maps at the time they are read (1 byte when nothing is left, so
// that nothing fits).
struct MemoryBounds {
  uint64_t machine = 0;
  uint64_t address_space = 0;
  uint64_t data = 0;
  uint64_t cgroup = 0;
};

// The bounds of this process now.
MemoryBounds read_memory_bounds();

// The smallest bound and which it is.
MemoryLimit smallest_bound(const MemoryBounds& b);

// Address space the C library's allocator reserves for each thread that
// allocates: a heap of its own, 64 MiB on 64-bit glibc, mapped before it is
// used, so it counts against an address-space limit at once.
inline constexpr uint64_t thread_heap_reserve = uint64_t{64} << 20;

// smallest_bound(read_memory_bounds()), with the heaps of `workers` threads
// to come off the address-space bound. Read once the threads have started:
// their stacks count against the address-space and data limits.
MemoryLimit process_memory_limit(unsigned workers = 0);

// How many of `wanted` worker threads to start: under an address-space
// limit, no more than take half of what it leaves with their stacks and
// heaps (at least 1), so that polynomials keep the other half; else all.
unsigned workers_that_fit(unsigned wanted, const MemoryBounds& b);

// The readings of the files, apart so they can be tested on fixture texts.

// A cgroup limit file's value: memory.max of cgroup v2 or
// memory.limit_in_bytes of v1; none for "max" or a text that is no number.
std::optional<uint64_t> cgroup_limit_value(std::string_view text);

// The cgroup path of /proc/self/cgroup's text: of the v2 hierarchy ("0::/a")
// or of the v1 hierarchy whose controllers include memory ("4:memory:/a",
// "3:cpu,memory:/a"); none when it has no such line.
std::optional<std::string> cgroup_path(std::string_view proc_self_cgroup, bool v2);

// The path and each of its ancestors up to the root: "/a/b", "/a", "/".
// Every one's limit bounds the process; in a container the hierarchy is
// often mounted at the container's own cgroup, so only the upper ones exist.
std::vector<std::string> cgroup_path_and_ancestors(std::string_view path);

// The byte value of a "Name:   123 kB" line of /proc/self/status; none when
// there is no such line.
std::optional<uint64_t> status_bytes(std::string_view status, std::string_view name);

}  // namespace kelbo

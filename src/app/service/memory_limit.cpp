/*
 * Finds how much memory the process may use by reading the system's limits and taking the
 * tightest. read_memory_bounds gathers the figures from sysconf, getrlimit, /proc and the cgroup
 * files, and smallest_bound picks among them. process_memory_limit first takes the workers' heaps
 * off the address-space figure, while workers_that_fit derives a thread count from that figure
 * before the workers start. A bound of 0 means none or unknown, so an exhausted one is held at 1
 * instead.
 */
#include "memory_limit.hpp"

#include <fcntl.h>
#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace kelbo {
namespace {

// A small file whole (the files of /proc and /sys report no size, so it is
// read until its end); none when it cannot be opened.
std::optional<std::string> read_file(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::string text;
  char buf[4096];
  for (;;) {
    const ssize_t got = read(fd, buf, sizeof buf);
    if (got < 0 && errno == EINTR) continue;
    // A read error other than an interruption also ends the text here, and what was read so far is
    // returned.
    if (got <= 0) break;
    text.append(buf, static_cast<std::size_t>(got));
  }
  close(fd);
  return text;
}

uint64_t machine_bytes() {
  const long pages = sysconf(_SC_PHYS_PAGES);
  const long page_size = sysconf(_SC_PAGE_SIZE);
  // sysconf gives -1 for a figure it cannot tell, which the casts below would turn into a huge
  // number.
  if (pages <= 0 || page_size <= 0) return 0;
  return static_cast<uint64_t>(pages) * static_cast<uint64_t>(page_size);
}

// What the soft limit leaves beside `used` bytes; 0 for no limit.
uint64_t rlimit_room(int resource, std::optional<uint64_t> used) {
  rlimit r{};
  if (getrlimit(resource, &r) != 0 || r.rlim_cur == RLIM_INFINITY) return 0;
  const uint64_t limit = r.rlim_cur;
  const uint64_t u = used.value_or(0);
  return limit > u ? limit - u : 1;
}

// The smallest limit file named `file` in the cgroup at `path` of the
// hierarchy mounted at `root` and in its ancestors; 0 for none.
uint64_t cgroup_bound(const char* root, const std::string& path, const char* file) {
  uint64_t smallest = 0;
  for (const std::string& dir : cgroup_path_and_ancestors(path)) {
    // The root directory becomes an empty string to avoid a doubled slash: "/a" leads to
    // root/a/file and "/" to root/file.
    const std::optional<std::string> text = read_file(root + (dir == "/" ? std::string() : dir) + "/" + file);
    if (!text) continue;
    const std::optional<uint64_t> v = cgroup_limit_value(*text);
    if (v && (smallest == 0 || *v < smallest)) smallest = *v;
  }
  return smallest;
}

uint64_t cgroup_bytes() {
  const std::optional<std::string> self = read_file("/proc/self/cgroup");
  if (!self) return 0;
  uint64_t smallest = 0;
  const auto take = [&](uint64_t v) {
    if (v && (smallest == 0 || v < smallest)) smallest = v;
  };
  if (const std::optional<std::string> v2 = cgroup_path(*self, true)) {
    // The unified hierarchy: alone at the usual place, or beside v1's.
    take(cgroup_bound("/sys/fs/cgroup", *v2, "memory.max"));
    take(cgroup_bound("/sys/fs/cgroup/unified", *v2, "memory.max"));
  }
  // Asked even when a v2 path was found, because a host can mount both hierarchies and hold the
  // memory controller in either.
  if (const std::optional<std::string> v1 = cgroup_path(*self, false))
    take(cgroup_bound("/sys/fs/cgroup/memory", *v1, "memory.limit_in_bytes"));
  return smallest;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::optional<uint64_t> cgroup_limit_value(std::string_view text) {
  std::size_t i = 0;
  uint64_t v = 0;
  while (i < text.size() && is_digit(text[i])) {
    const uint64_t d = static_cast<uint64_t>(text[i] - '0');
    // Tested before multiplying: v * 10 + d fits in 64 bits exactly when v is at most this
    // quotient, so a longer number gives none instead of wrapping.
    if (v > (UINT64_MAX - d) / 10) return std::nullopt;
    v = v * 10 + d;
    ++i;
  }
  if (i == 0) return std::nullopt;  // "max", or no number at all
  // Digits may be followed only by a newline or the end: "512\n" gives 512, "512k" gives none.
  if (i < text.size() && text[i] != '\n') return std::nullopt;
  return v;
}

std::optional<std::string> cgroup_path(std::string_view text, bool v2) {
  while (!text.empty()) {
    const std::size_t nl = text.find('\n');
    const std::string_view line = text.substr(0, nl);
    text = nl == std::string_view::npos ? std::string_view() : text.substr(nl + 1);
    // hierarchy-ID:controller-list:cgroup-path
    const std::size_t a = line.find(':');
    if (a == std::string_view::npos) continue;
    const std::size_t b = line.find(':', a + 1);
    if (b == std::string_view::npos) continue;
    const std::string_view id = line.substr(0, a);
    const std::string_view controllers = line.substr(a + 1, b - a - 1);
    // Only the first two colons split the line, so a path that contains colons stays whole.
    const std::string_view path = line.substr(b + 1);
    if (path.empty() || path[0] != '/') continue;
    if (v2) {
      if (id == "0" && controllers.empty()) return std::string(path);
      continue;
    }
    // Compares whole list entries, so "cpu,memory" matches at its second entry but a longer name
    // that merely begins with memory does not.
    for (std::string_view rest = controllers; !rest.empty();) {
      const std::size_t comma = rest.find(',');
      if (rest.substr(0, comma) == "memory") return std::string(path);
      rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
    }
  }
  return std::nullopt;
}

// Needs a path that is empty or starts with a slash; cgroup_path returns only the latter.
std::vector<std::string> cgroup_path_and_ancestors(std::string_view path) {
  std::vector<std::string> dirs;
  while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
  for (;;) {
    dirs.emplace_back(path.empty() ? std::string_view("/") : path);
    if (path.size() <= 1) break;
    const std::size_t slash = path.rfind('/');
    // A slash at position 0 is kept, so "/a" shortens to "/" and the size test above then ends the
    // loop.
    path = path.substr(0, slash == 0 ? 1 : slash);
  }
  return dirs;
}

std::optional<uint64_t> status_bytes(std::string_view status, std::string_view name) {
  while (!status.empty()) {
    const std::size_t nl = status.find('\n');
    std::string_view line = status.substr(0, nl);
    status = nl == std::string_view::npos ? std::string_view() : status.substr(nl + 1);
    // The length test comes first so that the character after the name exists; requiring a colon
    // there keeps a name from matching a longer one that starts the same way.
    if (line.size() <= name.size() || line.substr(0, name.size()) != name || line[name.size()] != ':') continue;
    line.remove_prefix(name.size() + 1);
    while (!line.empty() && (line[0] == ' ' || line[0] == '\t')) line.remove_prefix(1);
    uint64_t v = 0;
    std::size_t i = 0;
    for (; i < line.size() && is_digit(line[i]); ++i) v = v * 10 + static_cast<uint64_t>(line[i] - '0');
    if (i == 0) return std::nullopt;
    const std::string_view unit = line.substr(i);
    // "2048 kB" gives 2097152; with any other ending the number is taken as bytes.
    return unit == " kB" ? v * 1024 : v;
  }
  return std::nullopt;
}

MemoryBounds read_memory_bounds() {
  MemoryBounds b;
  b.machine = machine_bytes();
  const std::optional<std::string> status = read_file("/proc/self/status");
  // Named so that s can refer to it for the rest of the function. If the status file cannot be
  // read, no usage is found and rlimit_room counts it as 0.
  const std::string empty;
  const std::string& s = status ? *status : empty;
  b.address_space = rlimit_room(RLIMIT_AS, status_bytes(s, "VmSize"));
  b.data = rlimit_room(RLIMIT_DATA, status_bytes(s, "VmData"));
  b.cgroup = cgroup_bytes();
  return b;
}

MemoryLimit smallest_bound(const MemoryBounds& b) {
  MemoryLimit m;
  const auto take = [&](uint64_t bound, MemorySource source) {
    // Only a strictly smaller bound replaces the current one, so on a tie the source taken first
    // below is reported.
    if (bound && (m.bytes == 0 || bound < m.bytes)) m = MemoryLimit{bound, source};
  };
  take(b.machine, MemorySource::machine);
  take(b.address_space, MemorySource::address_space);
  take(b.data, MemorySource::data);
  take(b.cgroup, MemorySource::cgroup);
  return m;
}

MemoryLimit process_memory_limit(unsigned workers) {
  MemoryBounds b = read_memory_bounds();
  if (b.address_space) {
    const uint64_t heaps = uint64_t{workers} * thread_heap_reserve;
    // Two workers take 128 MiB off, so a bound of 1 GiB becomes 896 MiB; a bound the heaps use up
    // becomes 1, since 0 would lift it.
    b.address_space = b.address_space > heaps ? b.address_space - heaps : 1;
  }
  return smallest_bound(b);
}

unsigned workers_that_fit(unsigned wanted, const MemoryBounds& b) {
  if (!b.address_space) return wanted;
  pthread_attr_t attr;
  std::size_t stack = 0;
  std::size_t guard = 0;
  if (pthread_attr_init(&attr) == 0) {
    pthread_attr_getstacksize(&attr, &stack);
    pthread_attr_getguardsize(&attr, &guard);
    pthread_attr_destroy(&attr);
  }
  // If the attributes cannot be initialised, stack and guard stay 0 and the heap reserve alone is
  // counted, so the divisor below is never 0.
  const uint64_t each = uint64_t{stack} + guard + thread_heap_reserve;
  // With 1 GiB left, 8 MiB stacks and small guards, 512 MiB divided by about 72 MiB gives 7
  // workers. wanted must be at least 1, because clamp needs its lower bound not to exceed the
  // upper.
  return static_cast<unsigned>(std::clamp<uint64_t>(b.address_space / 2 / each, 1, wanted));
}

}  // namespace kelbo

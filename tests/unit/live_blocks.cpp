#include "live_blocks.hpp"

#include <cstdlib>
#include <new>

namespace {
// Every allocation carries its size in a header in front of it, so that the
// unsized delete can tell whether it frees a watched allocation.
constexpr std::size_t kHeader = 16;  // keeps the 16-byte alignment of operator new
std::size_t watched = 0;
int64_t live = 0;  // the tests are single-threaded
}  // namespace

namespace unit {
void watch_allocations_of(std::size_t bytes) {
  watched = bytes;
  live = 0;
}
int64_t live_watched() { return live; }
}  // namespace unit

void* operator new(std::size_t n) {
  auto* raw = static_cast<unsigned char*>(std::malloc(n + kHeader));
  if (!raw) throw std::bad_alloc();
  *reinterpret_cast<std::size_t*>(raw) = n;
  if (watched && n == watched) ++live;
  return raw + kHeader;
}

void operator delete(void* p) noexcept {
  if (!p) return;
  auto* raw = static_cast<unsigned char*>(p) - kHeader;
  if (watched && *reinterpret_cast<std::size_t*>(raw) == watched) --live;
  std::free(raw);
}

void operator delete(void* p, std::size_t) noexcept { operator delete(p); }

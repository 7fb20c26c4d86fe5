#include "live_blocks.hpp"

#include <cstdlib>
#include <new>

namespace {
// Every allocation carries its size in the 16 bytes in front of it, so that
// the unsized delete can tell whether it frees a watched allocation. An
// aligned allocation's header takes a whole alignment unit.
constexpr std::size_t kHeader = 16;  // keeps the 16-byte alignment of operator new
std::size_t watched = 0;
int64_t live = 0;      // the tests are single-threaded
int64_t live_all = 0;
uint64_t live_bytes = 0, peak_bytes = 0;

void* counted(unsigned char* raw, std::size_t header, std::size_t n) {
  if (!raw) throw std::bad_alloc();
  unsigned char* p = raw + header;
  *reinterpret_cast<std::size_t*>(p - kHeader) = n;
  ++live_all;
  live_bytes += n;
  if (live_bytes > peak_bytes) peak_bytes = live_bytes;
  if (watched && n == watched) ++live;
  return p;
}

unsigned char* uncounted(void* p) {
  auto* q = static_cast<unsigned char*>(p);
  --live_all;
  const std::size_t n = *reinterpret_cast<std::size_t*>(q - kHeader);
  live_bytes -= n;
  if (watched && n == watched) --live;
  return q;
}

std::size_t aligned_header(std::align_val_t a) {
  const auto align = static_cast<std::size_t>(a);
  return align > kHeader ? align : kHeader;
}
}  // namespace

namespace unit {
void watch_allocations_of(std::size_t bytes) {
  watched = bytes;
  live = 0;
}
int64_t live_watched() { return live; }
int64_t live_allocations() { return live_all; }
void restart_peak() { peak_bytes = live_bytes; }
uint64_t live_bytes_now() { return live_bytes; }
uint64_t peak_live_bytes() { return peak_bytes; }
}  // namespace unit

void* operator new(std::size_t n) { return counted(static_cast<unsigned char*>(std::malloc(n + kHeader)), kHeader, n); }

void operator delete(void* p) noexcept {
  if (p) std::free(uncounted(p) - kHeader);
}

void operator delete(void* p, std::size_t) noexcept { operator delete(p); }

void* operator new(std::size_t n, std::align_val_t a) {
  const std::size_t header = aligned_header(a), align = static_cast<std::size_t>(a);
  const std::size_t total = (n + header + align - 1) / align * align;
  return counted(static_cast<unsigned char*>(std::aligned_alloc(align, total)), header, n);
}

void operator delete(void* p, std::align_val_t a) noexcept {
  if (p) std::free(uncounted(p) - aligned_header(a));
}

void operator delete(void* p, std::size_t, std::align_val_t a) noexcept { operator delete(p, a); }

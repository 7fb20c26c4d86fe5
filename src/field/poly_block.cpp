#include "field/poly_block.hpp"

#include <cstdio>
#include <cstdlib>
#include <new>

#ifdef KELBO_ROOM_CHECKS
#include <unordered_map>
#endif

namespace kelbo {

#ifdef KELBO_ROOM_CHECKS
namespace {
std::unordered_map<const PolyBlock*, std::size_t>& capacities() {
  static std::unordered_map<const PolyBlock*, std::size_t> table;
  return table;
}
}  // namespace

void room_record(const PolyBlock* b, std::size_t capacity) { capacities()[b] = capacity; }
void room_forget(const PolyBlock* b) { capacities().erase(b); }
void room_assert(const PolyBlock* b, std::size_t slots, const char* where) {
  auto it = capacities().find(b);
  if (it != capacities().end() && it->second < slots) {
    std::fprintf(stderr, "%s: block has %zu slots, needs %zu\n", where, it->second, slots);
    std::abort();
  }
}
void scratch_assert(bool ok, const char* where) {
  if (!ok) {
    std::fprintf(stderr, "%s: scratch reserve exceeded\n", where);
    std::abort();
  }
}
#endif

PolyBlock* block_alloc(std::size_t capacity) {
  void* raw = ::operator new((capacity + 2) * sizeof(uint32_t));
  PolyBlock* b = new (raw) PolyBlock;
  b->refs = 1;
#ifdef KELBO_ROOM_CHECKS
  room_record(b, capacity);
#endif
  return b;
}

void block_free(PolyBlock* b) {
#ifdef KELBO_ROOM_CHECKS
  room_forget(b);
#endif
  ::operator delete(static_cast<void*>(b));
}

PolyBlock* block_carve(uint32_t* words, std::size_t capacity) {
  PolyBlock* b = new (words) PolyBlock;
  b->refs = 1;
#ifdef KELBO_ROOM_CHECKS
  room_record(b, capacity);
#else
  (void)capacity;
#endif
  return b;
}

Polynomial::Polynomial() : block_(nullptr) {
  std::fputs("Fatal error, terminating: Default constructor for polynomial called!\n", stderr);
  std::fflush(stdout);
  std::exit(0);
}

Polynomial poly_new(uint32_t d) {
  PolyBlock* b = block_alloc(static_cast<std::size_t>(d) + 1);
  poly_set_constant(b, 0);
  return Polynomial(b);
}

Polynomial poly_clone(const PolyBlock* a) {
  PolyBlock* b = block_alloc(static_cast<std::size_t>(a->deg) + 1);
  poly_copy(b, a);
  return Polynomial(b);
}

void poly_copy(PolyBlock* dest, const PolyBlock* src) {
  KELBO_ROOM(dest, static_cast<std::size_t>(src->deg) + 1);
  dest->deg = src->deg;
  if (dest == src) return;
  const uint32_t* s = src->coeffs();
  uint32_t* d = dest->coeffs();
  for (uint32_t i = 0; i <= src->deg; ++i) d[i] = s[i];
}

}  // namespace kelbo

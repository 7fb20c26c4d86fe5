// The polynomial block and the reference-counted handle that shares it.
#pragma once
#include <cstddef>
#include <cstdint>

namespace kelbo {

// A polynomial's storage: a two-word header and then the coefficients, lowest
// power first. The capacity is fixed when the block is made; slots above the
// degree are stale and never read as coefficients. A block with c slots takes
// c + 2 words (two more in builds with room checks, which keep the capacity in
// front of the header, so that the coefficients stay 8-byte aligned for the
// GF(2) engine, which packs 64 of them into each pair of slots).
struct PolyBlock {
  uint32_t refs;  // handles sharing the block (32 bits, so sharing never wraps)
  uint32_t deg;   // the recorded degree; the zero polynomial has degree 0
  uint32_t* coeffs() { return reinterpret_cast<uint32_t*>(this) + 2; }
  const uint32_t* coeffs() const { return reinterpret_cast<const uint32_t*>(this) + 2; }
  uint32_t& operator[](std::size_t i) { return coeffs()[i]; }
  uint32_t operator[](std::size_t i) const { return coeffs()[i]; }
};

#ifdef KELBO_ROOM_CHECKS
inline constexpr std::size_t block_room_words = 2;
#else
inline constexpr std::size_t block_room_words = 0;
#endif

// Words a block of `capacity` slots occupies, wherever it is laid out.
inline constexpr uint64_t block_words(uint64_t capacity) { return capacity + 2 + block_room_words; }

// Lays a block of `capacity` slots over words[0 .. block_words(capacity)):
// reference count 1, degree and coefficients unset.
PolyBlock* block_place(uint32_t* words, std::size_t capacity);

// A block on the heap, as block_place lays it; block_free gives it back.
PolyBlock* block_alloc(std::size_t capacity);
void block_free(PolyBlock* b);

// Handle on a shared block. Copies share the block and raise its count; the
// last handle to go frees it. There is no empty state to make: only a
// moved-from handle holds no block. A const handle gives const access.
class Polynomial {
 public:
  Polynomial() = delete;
  explicit Polynomial(PolyBlock* b) : block_(b) {}
  Polynomial(const Polynomial& o) : block_(o.block_) {
    if (block_) ++block_->refs;
  }
  Polynomial(Polynomial&& o) noexcept : block_(o.block_) { o.block_ = nullptr; }
  Polynomial& operator=(const Polynomial& o) {
    PolyBlock* b = o.block_;  // o may be this handle itself
    if (b) ++b->refs;
    release();
    block_ = b;
    return *this;
  }
  Polynomial& operator=(Polynomial&& o) noexcept {
    if (this != &o) {
      release();
      block_ = o.block_;
      o.block_ = nullptr;
    }
    return *this;
  }
  ~Polynomial() { release(); }

  PolyBlock* get() { return block_; }
  const PolyBlock* get() const { return block_; }
  PolyBlock* operator->() { return block_; }
  const PolyBlock* operator->() const { return block_; }
  uint32_t& operator[](std::size_t i) { return block_->coeffs()[i]; }
  uint32_t operator[](std::size_t i) const { return block_->coeffs()[i]; }
  uint32_t deg() const { return block_->deg; }

  // Drops this handle's share; the handle holds no block afterwards.
  void release() {
    if (block_ && --block_->refs == 0) block_free(block_);
    block_ = nullptr;
  }

 private:
  PolyBlock* block_;
};

// A new block of capacity d + 1 holding the zero polynomial.
Polynomial poly_new(uint32_t d);
// A new block of capacity deg a + 1 with a's degree and coefficients.
Polynomial poly_clone(const PolyBlock* a);
inline Polynomial poly_clone(const Polynomial& a) { return poly_clone(a.get()); }
// dest := src (degree and coefficients 0..deg src); dest needs deg src + 1
// slots and may be src. Allocates nothing.
void poly_copy(PolyBlock* dest, const PolyBlock* src);

inline bool poly_is_zero(const PolyBlock* a) { return a->deg == 0 && (*a)[0] == 0; }
inline void poly_set_constant(PolyBlock* dest, uint32_t c) {
  dest->deg = 0;
  (*dest)[0] = c;
}
// The degree of a once its zero top coefficients are left out (0 for zero).
inline uint32_t poly_trimmed_degree(const PolyBlock* a) {
  uint32_t d = a->deg;
  while (d > 0 && (*a)[d] == 0) --d;
  return d;
}

// Room checks. With KELBO_ROOM_CHECKS every block keeps its capacity and the
// arithmetic asserts that a destination has the room it is about to use;
// release builds carry none of this.
// KELBO_SCRATCH asserts a bound of a scratch area or table the same way.
#ifdef KELBO_ROOM_CHECKS
std::size_t room_capacity(const PolyBlock* b);
void room_assert(const PolyBlock* b, std::size_t slots, const char* where);
void scratch_assert(bool ok, const char* where);
#define KELBO_ROOM(b, slots) ::kelbo::room_assert((b), (slots), __func__)
#define KELBO_SCRATCH(ok) ::kelbo::scratch_assert((ok), __func__)
#else
#define KELBO_ROOM(b, slots) ((void)0)
#define KELBO_SCRATCH(ok) ((void)0)
#endif

}  // namespace kelbo

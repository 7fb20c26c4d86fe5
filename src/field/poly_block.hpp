// The polynomial block and the reference-counted handle that shares it.
#pragma once
#include <cstddef>
#include <cstdint>

namespace kelbo {

// A polynomial's storage: a two-word header and then the coefficients, lowest
// power first. The capacity is fixed when the block is made and recorded
// nowhere; slots above the degree are stale and never read as coefficients.
// A block with c slots takes c + 2 words, also when carved out of a word area.
struct PolyBlock {
  uint32_t refs;  // handles sharing the block (32 bits, so sharing never wraps)
  uint32_t deg;   // the recorded degree; the zero polynomial has degree 0
  uint32_t* coeffs() { return reinterpret_cast<uint32_t*>(this) + 2; }
  const uint32_t* coeffs() const { return reinterpret_cast<const uint32_t*>(this) + 2; }
  uint32_t& operator[](std::size_t i) { return coeffs()[i]; }
  uint32_t operator[](std::size_t i) const { return coeffs()[i]; }
};

// Raw block storage: capacity slots, reference count 1, degree and
// coefficients unset. block_free gives the storage back.
PolyBlock* block_alloc(std::size_t capacity);
void block_free(PolyBlock* b);

// Lays a block of the given capacity over words[0 .. capacity + 1].
PolyBlock* block_carve(uint32_t* words, std::size_t capacity);

// Handle on a shared block. Copies share the block and raise its count; the
// last handle to go frees it. There is no empty state: default construction is
// a fatal error, and only a moved-from handle or an engine's unset constant
// slot holds no block.
class Polynomial {
 public:
  Polynomial();  // fatal: prints the message and ends the program
  explicit Polynomial(PolyBlock* b) : block_(b) {}
  explicit Polynomial(std::nullptr_t) : block_(nullptr) {}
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

  PolyBlock* get() const { return block_; }
  PolyBlock* operator->() const { return block_; }
  PolyBlock& operator*() const { return *block_; }
  uint32_t& operator[](std::size_t i) const { return block_->coeffs()[i]; }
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

// Room checks. With KELBO_ROOM_CHECKS every block remembers its capacity and
// the arithmetic asserts that a destination has the room it is about to use;
// release builds carry none of this.
#ifdef KELBO_ROOM_CHECKS
void room_record(const PolyBlock* b, std::size_t capacity);
void room_forget(const PolyBlock* b);
void room_assert(const PolyBlock* b, std::size_t slots, const char* where);
void scratch_assert(bool ok, const char* where);
#define KELBO_ROOM(b, slots) ::kelbo::room_assert((b), (slots), __func__)
#define KELBO_SCRATCH(ok) ::kelbo::scratch_assert((ok), __func__)
#else
#define KELBO_ROOM(b, slots) ((void)0)
#define KELBO_SCRATCH(ok) ((void)0)
#endif

}  // namespace kelbo

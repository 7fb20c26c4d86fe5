// kelbo's C++ interface: factoring polynomials over GF(p), p a prime below
// 2^31, into monic irreducible factors, with the program's text syntax, its
// result line and its messages, byte for byte.
//
//   kelbo::PrimeField f(101);
//   kelbo::Factorization r = kelbo::factor(f, std::vector<uint32_t>{1, 0, 1});
//   std::fputs(kelbo::format(r).c_str(), stdout);   // "(x^2+1)\n"
//
// Errors: every refusal throws kelbo::Error, whose status() says which and
// whose what() is the message the program prints on standard error for the
// same input (newline included). Running out of memory throws std::bad_alloc.
// A degree whose working memory would not fit is refused before anything is
// allocated for it, with the program's figure.
//
// Threads: calls on distinct objects may run at once from any threads, and so
// may the functions that only read a shared object (a PrimeField, a
// Factorization). A Factorizer may be shared too: it locks, so its calls run
// one after another; for calls at once, give each thread its own.
#pragma once
#include <cstdint>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "kelbo/export.h"

namespace kelbo {

// The same values as kelbo.h's KELBO_* statuses.
enum class Status : int {
  ok = 0,
  field_unreadable = 1,   // the size text holds no number
  field_too_large = 2,    // 2^31 or more
  field_not_prime = 3,
  no_field = 4,           // (the C interface's factorizer before its first field)
  syntax = 5,             // the polynomial text does not parse
  degree_too_large = 6,   // the degree's working memory would not fit
  out_of_memory = 7,      // (the C interface; C++ throws std::bad_alloc)
  invalid_argument = 8,   // a thread count out of range, a moved-from Factorizer
  buffer_too_small = 9,   // (the C interface)
  internal = 10,
};

class KELBO_API Error : public std::runtime_error {
 public:
  Error(Status status, const std::string& message);
  ~Error() override;
  Status status() const noexcept { return status_; }

 private:
  Status status_;
};

// The prime field GF(p), 2 <= p < 2^31.
class KELBO_API PrimeField {
 public:
  // Refuses what the program refuses: 2^31 or more, or not a prime.
  explicit PrimeField(std::uint64_t p);
  // The field whose size the text holds as the program reads it after "gf":
  // blanks, an optional '+', decimal digits, and whatever follows ignored.
  static PrimeField from_text(std::string_view size_text);

  std::uint32_t prime() const noexcept { return p_; }
  friend bool operator==(PrimeField a, PrimeField b) noexcept { return a.p_ == b.p_; }

 private:
  std::uint32_t p_;
};

// A monic irreducible factor and its multiplicity.
struct Factor {
  std::vector<std::uint32_t> coefficients;  // lowest degree first, degree + 1 of them, the last 1
  std::uint32_t multiplicity = 0;
  std::uint32_t degree() const noexcept { return static_cast<std::uint32_t>(coefficients.size() - 1); }
  bool operator==(const Factor&) const = default;
};

// A polynomial as leading coefficient times the product of its factors with
// their multiplicities: by ascending multiplicity, then degree, then
// coefficients from the top, as the program prints them. A constant (zero
// too) has no factors.
struct Factorization {
  std::uint32_t leading = 0;
  std::vector<Factor> factors;
  bool operator==(const Factorization&) const = default;
};

// The program's result line, newline included.
KELBO_API std::string format(const Factorization& result);

// One-off calls: each builds what it needs for the field and drops it on
// return. Coefficients come lowest degree first, each reduced modulo p
// (negative ones to their residue); zeros on top are allowed, and no
// coefficients at all is the zero polynomial.
KELBO_API Factorization factor(const PrimeField& field, std::span<const std::uint32_t> coefficients);
KELBO_API Factorization factor(const PrimeField& field, std::span<const std::int32_t> coefficients);
// Cheaper than a factorization; constants are not irreducible.
KELBO_API bool is_irreducible(const PrimeField& field, std::span<const std::uint32_t> coefficients);
KELBO_API bool is_irreducible(const PrimeField& field, std::span<const std::int32_t> coefficients);
// A polynomial text in the program's syntax, as coefficients lowest degree
// first with no zero on top (none for the zero polynomial), or the program's
// message (status syntax, or degree_too_large for an exponent whose working
// memory would not fit). Reads up to a NUL if the text holds one.
KELBO_API std::vector<std::uint32_t> parse(const PrimeField& field, std::string_view text);

// Keeps what it builds for its field (tables, scratch) from one call to the
// next, for streams of many polynomials; the field can be changed, and the
// tables go only when they no longer serve. `threads` (1 to 1024, the calling
// thread one of them) is how many threads one factorization may use.
class KELBO_API Factorizer {
 public:
  explicit Factorizer(const PrimeField& field, unsigned threads = 1);
  ~Factorizer();
  Factorizer(Factorizer&&) noexcept;
  Factorizer& operator=(Factorizer&&) noexcept;
  Factorizer(const Factorizer&) = delete;
  Factorizer& operator=(const Factorizer&) = delete;

  PrimeField field() const;
  unsigned threads() const;
  void set_field(const PrimeField& field);

  Factorization factor(std::span<const std::uint32_t> coefficients);
  Factorization factor(std::span<const std::int32_t> coefficients);
  // The same into out, reusing its storage.
  void factor(std::span<const std::uint32_t> coefficients, Factorization& out);
  void factor(std::span<const std::int32_t> coefficients, Factorization& out);
  bool is_irreducible(std::span<const std::uint32_t> coefficients);
  bool is_irreducible(std::span<const std::int32_t> coefficients);
  std::vector<std::uint32_t> parse(std::string_view text);

  struct State;

 private:
  std::unique_ptr<State> state_;
};

}  // namespace kelbo

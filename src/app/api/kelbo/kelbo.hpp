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
// Keep a Factorizer for more than a few calls: a one-off call builds the
// field's tables and scratch for itself and drops them on return, which for
// small polynomials costs about 40 % more a call.
//
// Threads: calls on distinct objects may run at once from any threads, and so
// may the functions that only read a shared object (a PrimeField, a
// Factorization). A Factorizer may be shared too: it locks, so its calls run
// one after another; for calls at once, give each thread its own.
#pragma once
#include <atomic>
#include <concepts>
#include <cstdint>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "kelbo/export.h"
#include "kelbo/version.h"

namespace kelbo {

// The library's version, "MAJOR.MINOR.PATCH" (KELBO_VERSION_STRING of the
// headers it was built with).
KELBO_API const char* version() noexcept;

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
  cancelled = 11,         // the Watch's cancel flag was set during the call
  no_result = 12,         // (the C interface: a result whose last call failed)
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
  // Refuses what the program refuses for the same digits: 2^31 or more, or
  // not a prime; a negative value as no number (field_unreadable).
  template <std::integral T>
  explicit PrimeField(T p) : p_(checked_value(p)) {}
  // The field whose size the text holds as the program reads it after "gf":
  // blanks, an optional '+', decimal digits, and whatever follows ignored.
  static PrimeField from_text(std::string_view size_text);

  std::uint32_t prime() const noexcept { return p_; }
  friend bool operator==(PrimeField a, PrimeField b) noexcept { return a.p_ == b.p_; }

 private:
  template <class T>
  static std::uint32_t checked_value(T p) {
    if constexpr (std::is_signed_v<T>) {
      if (p < 0) return checked(true, 0 - static_cast<std::uint64_t>(p));
    }
    return checked(false, static_cast<std::uint64_t>(p));
  }
  static std::uint32_t checked(bool negative, std::uint64_t magnitude);
  std::uint32_t p_;
};

// A monic irreducible factor and its multiplicity.
struct Factor {
  std::vector<std::uint32_t> coefficients;  // lowest degree first, degree + 1 of them, the last 1
  std::uint32_t multiplicity = 0;
  std::uint32_t degree() const noexcept {
    return coefficients.empty() ? 0 : static_cast<std::uint32_t>(coefficients.size() - 1);
  }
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

// A root of a polynomial in GF(p) and the multiplicity of x - value in it.
struct Root {
  std::uint32_t value = 0;
  std::uint32_t multiplicity = 0;
  bool operator==(const Root&) const = default;
};

// The product of the irreducible factors of one degree, each with its
// multiplicity: coefficients lowest first, monic.
struct DegreeProduct {
  std::uint32_t degree = 0;  // of each irreducible factor in the product
  std::vector<std::uint32_t> coefficients;
  bool operator==(const DegreeProduct&) const = default;
};

// A polynomial as its leading coefficient times its degree products, by
// ascending degree (a constant has none).
struct DistinctDegree {
  std::uint32_t leading = 0;
  std::vector<DegreeProduct> products;
  bool operator==(const DistinctDegree&) const = default;
};

// One-off calls: each builds what it needs for the field and drops it on
// return. Coefficients come lowest degree first, each reduced modulo p
// (negative ones to their residue); zeros on top are allowed, and no
// coefficients at all is the zero polynomial.
KELBO_API Factorization factor(const PrimeField& field, std::span<const std::uint32_t> coefficients);
KELBO_API Factorization factor(const PrimeField& field, std::span<const std::int32_t> coefficients);
KELBO_API Factorization factor(const PrimeField& field, std::span<const std::int64_t> coefficients);
// Cheaper than a factorization; constants are not irreducible.
KELBO_API bool is_irreducible(const PrimeField& field, std::span<const std::uint32_t> coefficients);
KELBO_API bool is_irreducible(const PrimeField& field, std::span<const std::int32_t> coefficients);
KELBO_API bool is_irreducible(const PrimeField& field, std::span<const std::int64_t> coefficients);
// A polynomial text in the program's syntax, as coefficients lowest degree
// first with no zero on top (none for the zero polynomial), or the program's
// message (status syntax, or degree_too_large for an exponent whose working
// memory would not fit). Reads up to a NUL if the text holds one.
KELBO_API std::vector<std::uint32_t> parse(const PrimeField& field, std::string_view text);

// Short of a factorization, each cheaper, each with the refusals and memory
// checks of factor():
// the roots in GF(p), ascending, with their multiplicities (a gcd with
// x^p - x and a split into linear factors);
KELBO_API std::vector<Root> roots(const PrimeField& field, std::span<const std::int64_t> coefficients);
// the square-free decomposition: the leading coefficient and, by ascending
// multiplicity m, the monic product of the irreducible factors of
// multiplicity m (Factor::multiplicity is m; format() writes it as the
// program writes a result line);
KELBO_API Factorization square_free(const PrimeField& field, std::span<const std::int64_t> coefficients);
// no repeated factor (a nonzero constant is square-free, zero is not);
KELBO_API bool is_square_free(const PrimeField& field, std::span<const std::int64_t> coefficients);
// the distinct-degree decomposition: the leading coefficient and, by
// ascending degree d, the product of the factors of degree d;
KELBO_API DistinctDegree distinct_degree(const PrimeField& field, std::span<const std::int64_t> coefficients);
// a monic irreducible polynomial of the degree (1 or more), lowest first,
// drawn from a generator the seed alone starts: the same seed gives the same
// polynomial;
KELBO_API std::vector<std::uint32_t> random_irreducible(const PrimeField& field, std::uint32_t degree,
                                                        std::uint64_t seed);
// the polynomial, reduced, in the program's syntax as a result line writes a
// factor without its parentheses ("x^2+4x+1", "0"), which parse() reads back.
KELBO_API std::string to_text(const PrimeField& field, std::span<const std::int64_t> coefficients);

// Watching the calls of a Factorizer: a flag that stops a call and a
// function told how far it has come.
struct Watch {
  // Checked between the steps of every stage: once set (from any thread),
  // the running call throws Error with status cancelled, and the Factorizer
  // stays usable. The caller clears it before the next call.
  const std::atomic<bool>* cancel = nullptr;
  // Called on the calling thread as a stage advances: stage is
  // "square-free", "distinct-degree" or "equal-degree", and done of total
  // its counters.
  void (*progress)(void* context, const char* stage, std::uint64_t done, std::uint64_t total) = nullptr;
  void* context = nullptr;
};

// Keeps what it builds for its field (tables, scratch) from one call to the
// next, for streams of many polynomials; the field can be changed, and the
// tables go only when they no longer serve. `threads` (1 to 1024, the calling
// thread one of them) is how many threads one factorization may use; the
// others start when a polynomial first would use them.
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
  // For every later call, until replaced.
  void watch(const Watch& w);

  Factorization factor(std::span<const std::uint32_t> coefficients);
  Factorization factor(std::span<const std::int32_t> coefficients);
  Factorization factor(std::span<const std::int64_t> coefficients);
  // A polynomial text in the program's syntax, parsed and factored.
  Factorization factor(std::string_view text);
  // The same into out, reusing its storage.
  void factor(std::span<const std::uint32_t> coefficients, Factorization& out);
  void factor(std::span<const std::int32_t> coefficients, Factorization& out);
  void factor(std::span<const std::int64_t> coefficients, Factorization& out);
  void factor(std::string_view text, Factorization& out);
  bool is_irreducible(std::span<const std::uint32_t> coefficients);
  bool is_irreducible(std::span<const std::int32_t> coefficients);
  bool is_irreducible(std::span<const std::int64_t> coefficients);
  std::vector<std::uint32_t> parse(std::string_view text);
  // The operations short of a factorization, as the one-off functions above.
  std::vector<Root> roots(std::span<const std::int64_t> coefficients);
  Factorization square_free(std::span<const std::int64_t> coefficients);
  bool is_square_free(std::span<const std::int64_t> coefficients);
  DistinctDegree distinct_degree(std::span<const std::int64_t> coefficients);
  std::vector<std::uint32_t> random_irreducible(std::uint32_t degree, std::uint64_t seed);
  std::string to_text(std::span<const std::int64_t> coefficients);

 private:
  struct State;
  friend struct FactorizerAccess;
  std::unique_ptr<State> state_;
};

}  // namespace kelbo

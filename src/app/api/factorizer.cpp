// The Factorizer, the one-off calls and the result line.
#include <mutex>
#include <string>

#include "kelbo/kelbo.hpp"
#include "library_core.hpp"
#include "text/messages.hpp"
#include "text/polynomial_text.hpp"

namespace kelbo {

// A std::mutex can't be moved, so the Factorizer holds its State by pointer: a move hands over the
// pointer alone and leaves state_ null in the source.
struct Factorizer::State {
  std::mutex mutex;  // one call at a time
  PrimeField field;  // checked once, given back as it is
  LibraryCore core;
  // The core gets only the prime of the field, so the two are separate copies of one choice and
  // have to change together, as set_field does.
  State(const PrimeField& f, unsigned t) : field(f), core(f.prime(), t) {}
};

// A one-off call: what it needs for the field, built for it and dropped on
// return.
template <class Body>
auto one_off(const PrimeField& field, Body&& body) {
  // The count of 1 is the calling thread alone. The core is local to this call, so no lock is
  // needed, and it is destroyed on return: body must give back a value that doesn't point into it.
  LibraryCore core(field.prime(), 1);
  return body(core);
}

struct FactorizerAccess {
  static Factorizer::State& live(const std::unique_ptr<Factorizer::State>& s) {
    // state_ is null once the Factorizer has been moved from, so this test has to come before the
    // dereference.
    if (!s) raise(moved_from_refusal());
    return *s;
  }
  // Runs body(core) under the Factorizer's lock.
  template <class Body>
  static auto locked(const std::unique_ptr<Factorizer::State>& state, Body&& body) {
    // The null test comes before the lock because the mutex itself lives in the State.
    Factorizer::State& s = live(state);
    std::lock_guard<std::mutex> lock(s.mutex);
    // The auto return type makes the result a value, built while the lock is still held. The mutex
    // isn't recursive, so body must not call a locking member of the same Factorizer.
    return body(s.core);
  }
};

namespace {

// The auto& return type keeps this a reference to the State in place; plain auto would try to copy
// it, mutex included.
constexpr auto live = [](const auto& s) -> auto& { return FactorizerAccess::live(s); };
constexpr auto locked = [](const auto& s, auto&& body) { return FactorizerAccess::locked(s, body); };

}  // namespace

Factorizer::Factorizer(const PrimeField& field, unsigned threads) : state_(std::make_unique<State>(field, threads)) {}
// Defaulted here, where State is complete, because unique_ptr needs the whole type to delete it.
Factorizer::~Factorizer() = default;
Factorizer::Factorizer(Factorizer&&) noexcept = default;
// The State the target held before is destroyed, so no call may still be running on it.
Factorizer& Factorizer::operator=(Factorizer&&) noexcept = default;

// Returns a copy made under the lock, so a set_field on another thread can't change the value
// halfway through.
PrimeField Factorizer::field() const {
  Factorizer::State& s = live(state_);
  std::lock_guard<std::mutex> lock(s.mutex);
  return s.field;
}
unsigned Factorizer::threads() const { return live(state_).core.threads; }
// Both copies of the prime change under one lock: a locked call sees the old field or the new one,
// not a mix. The wait for the mutex also keeps p from changing under a running factorization.
void Factorizer::set_field(const PrimeField& field) {
  Factorizer::State& s = live(state_);
  std::lock_guard<std::mutex> lock(s.mutex);
  s.field = field;
  s.core.p = field.prime();  // the contexts go when they no longer serve
}
// Takes the same lock as the calculations, so a new watch waits for the running call to end and
// serves the ones after it.
void Factorizer::watch(const Watch& w) {
  locked(state_, [&](LibraryCore& c) { c.set_watch(w); });
}

// The by-value forms take no lock themselves; the overload with out does, and locking here too
// would lock the same mutex twice.
Factorization Factorizer::factor(std::span<const std::uint32_t> c) {
  Factorization r;
  factor(c, r);
  return r;
}
Factorization Factorizer::factor(std::span<const std::int32_t> c) {
  Factorization r;
  factor(c, r);
  return r;
}
Factorization Factorizer::factor(std::span<const std::int64_t> c) {
  Factorization r;
  factor(c, r);
  return r;
}
Factorization Factorizer::factor(std::string_view text) {
  Factorization r;
  factor(text, r);
  return r;
}
// The lock covers the writing of out as well, but it belongs to this Factorizer: two Factorizers
// given the same out are not kept apart by it.
void Factorizer::factor(std::span<const std::uint32_t> c, Factorization& out) {
  locked(state_, [&](LibraryCore& core) { core_factor(core, c, out); });
}
void Factorizer::factor(std::span<const std::int32_t> c, Factorization& out) {
  locked(state_, [&](LibraryCore& core) { core_factor(core, c, out); });
}
void Factorizer::factor(std::span<const std::int64_t> c, Factorization& out) {
  locked(state_, [&](LibraryCore& core) { core_factor(core, c, out); });
}
// The text is read and factored under a single lock, so the field can't change between the two
// steps, as it could between separate calls of parse and factor.
void Factorizer::factor(std::string_view text, Factorization& out) {
  locked(state_, [&](LibraryCore& core) { core_factor_text(core, text, out); });
}
bool Factorizer::is_irreducible(std::span<const std::uint32_t> c) {
  return locked(state_, [&](LibraryCore& core) { return core_is_irreducible(core, c); });
}
bool Factorizer::is_irreducible(std::span<const std::int32_t> c) {
  return locked(state_, [&](LibraryCore& core) { return core_is_irreducible(core, c); });
}
bool Factorizer::is_irreducible(std::span<const std::int64_t> c) {
  return locked(state_, [&](LibraryCore& core) { return core_is_irreducible(core, c); });
}
std::vector<std::uint32_t> Factorizer::parse(std::string_view text) {
  return locked(state_, [&](LibraryCore& core) { return core_parse(core, text); });
}

// Whatever the core builds for the field is lost on return, so a caller with many polynomials over
// one field saves that work by keeping a Factorizer.
Factorization factor(const PrimeField& field, std::span<const std::uint32_t> c) {
  return one_off(field, [&](LibraryCore& core) {
    Factorization r;
    core_factor(core, c, r);
    return r;
  });
}
Factorization factor(const PrimeField& field, std::span<const std::int32_t> c) {
  return one_off(field, [&](LibraryCore& core) {
    Factorization r;
    core_factor(core, c, r);
    return r;
  });
}
Factorization factor(const PrimeField& field, std::span<const std::int64_t> c) {
  return one_off(field, [&](LibraryCore& core) {
    Factorization r;
    core_factor(core, c, r);
    return r;
  });
}
bool is_irreducible(const PrimeField& field, std::span<const std::uint32_t> c) {
  return one_off(field, [&](LibraryCore& core) { return core_is_irreducible(core, c); });
}
bool is_irreducible(const PrimeField& field, std::span<const std::int32_t> c) {
  return one_off(field, [&](LibraryCore& core) { return core_is_irreducible(core, c); });
}
bool is_irreducible(const PrimeField& field, std::span<const std::int64_t> c) {
  return one_off(field, [&](LibraryCore& core) { return core_is_irreducible(core, c); });
}
std::vector<std::uint32_t> parse(const PrimeField& field, std::string_view text) {
  return one_off(field, [&](LibraryCore& core) { return core_parse(core, text); });
}

std::vector<Root> Factorizer::roots(std::span<const std::int64_t> c) {
  return locked(state_, [&](LibraryCore& core) { return core_roots(core, c); });
}
// The lambda returns nothing and fills r by reference; r is handed back after the lock is
// released.
Factorization Factorizer::square_free(std::span<const std::int64_t> c) {
  Factorization r;
  locked(state_, [&](LibraryCore& core) { core_square_free(core, c, r); });
  return r;
}
bool Factorizer::is_square_free(std::span<const std::int64_t> c) {
  return locked(state_, [&](LibraryCore& core) { return core_is_square_free(core, c); });
}
DistinctDegree Factorizer::distinct_degree(std::span<const std::int64_t> c) {
  return locked(state_, [&](LibraryCore& core) { return core_distinct_degree(core, c); });
}
std::vector<std::uint32_t> Factorizer::random_irreducible(std::uint32_t degree, std::uint64_t seed) {
  return locked(state_, [&](LibraryCore& core) { return core_random_irreducible(core, degree, seed); });
}
std::string Factorizer::to_text(std::span<const std::int64_t> c) {
  return locked(state_, [&](LibraryCore& core) { return core_to_text(core, c); });
}

std::vector<Root> roots(const PrimeField& field, std::span<const std::int64_t> c) {
  return one_off(field, [&](LibraryCore& core) { return core_roots(core, c); });
}
Factorization square_free(const PrimeField& field, std::span<const std::int64_t> c) {
  return one_off(field, [&](LibraryCore& core) {
    Factorization r;
    core_square_free(core, c, r);
    return r;
  });
}
bool is_square_free(const PrimeField& field, std::span<const std::int64_t> c) {
  return one_off(field, [&](LibraryCore& core) { return core_is_square_free(core, c); });
}
DistinctDegree distinct_degree(const PrimeField& field, std::span<const std::int64_t> c) {
  return one_off(field, [&](LibraryCore& core) { return core_distinct_degree(core, c); });
}
std::vector<std::uint32_t> random_irreducible(const PrimeField& field, std::uint32_t degree, std::uint64_t seed) {
  return one_off(field, [&](LibraryCore& core) { return core_random_irreducible(core, degree, seed); });
}
std::string to_text(const PrimeField& field, std::span<const std::int64_t> c) {
  return one_off(field, [&](LibraryCore& core) { return core_to_text(core, c); });
}

// Works from the result alone, so it needs neither a field nor a lock.
std::string format(const Factorization& r) {
  // A factor of degree d holds d + 1 coefficients: x+1 is {1, 1}, of degree 1. An empty vector
  // therefore has no degree, and every factor is tested before the first is written.
  for (const Factor& f : r.factors)
    if (f.coefficients.empty()) raise(empty_factor_refusal());
  std::string line;
  // The last argument says whether factors follow the leading coefficient. A constant such as 5,
  // taken modulo 7, has leading 5 and no factors, so it is false there.
  ResultLine out(line, r.leading, !r.factors.empty());
  for (const Factor& f : r.factors) out.factor(f.coefficients.data(), f.degree(), f.multiplicity);
  // Has to follow the last factor and come before line is returned.
  out.end();
  return line;
}

}  // namespace kelbo

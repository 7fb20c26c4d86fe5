// The Factorizer, the one-off calls and the result line.
#include <mutex>
#include <string>

#include "core.hpp"
#include "kelbo/kelbo.hpp"
#include "text/polynomial_text.hpp"

namespace kelbo {

// Puts a lock and a lifetime around the core_ functions. Each Factorizer method first gets its
// State through live, then, where it touches anything that can change, holds the mutex while the
// core works. The free functions build a single-threaded Core for one call and need no lock, since
// nobody else can see it. format turns a Factorization into its text line and uses no Core.
struct Factorizer::State {
  mutable std::mutex mutex;  // one call at a time
  unsigned threads;
  PrimeField field;
  Core core;
  State(const PrimeField& f, unsigned t) : threads(t), field(f), core(f, t) {}
};

namespace {

// A move leaves state_ null, so methods come through here to refuse instead of dereferencing it.
Factorizer::State& live(const std::unique_ptr<Factorizer::State>& s) {
  if (!s) throw Error(Status::invalid_argument, "This Factorizer has been moved from!\n");
  return *s;
}

}  // namespace

Factorizer::Factorizer(const PrimeField& field, unsigned threads) : state_(std::make_unique<State>(field, threads)) {}
// Defaulted here because unique_ptr needs the complete State to delete it. The moves take no lock,
// so neither object may be in use during one.
Factorizer::~Factorizer() = default;
Factorizer::Factorizer(Factorizer&&) noexcept = default;
Factorizer& Factorizer::operator=(Factorizer&&) noexcept = default;

PrimeField Factorizer::field() const {
  State& s = live(state_);
  std::lock_guard<std::mutex> lock(s.mutex);
  return s.field;
}

// Needs no lock: threads is not written after construction.
unsigned Factorizer::threads() const { return live(state_).threads; }

void Factorizer::set_field(const PrimeField& field) {
  State& s = live(state_);
  std::lock_guard<std::mutex> lock(s.mutex);
  s.field = field;
  // field and core.p must change together, as field() reports one and the work uses the other.
  // Tables are checked at the next call: going from 65521 to 2 and back leaves the first context
  // in place to be tested again.
  s.core.p = field.prime();  // the contexts go when they no longer serve
}

Factorization Factorizer::factor(std::span<const std::uint32_t> c) {
  Factorization r;
  // The lock is taken in the overload called here; taking it here as well would lock a
  // non-recursive mutex twice.
  factor(c, r);
  return r;
}
Factorization Factorizer::factor(std::span<const std::int32_t> c) {
  Factorization r;
  factor(c, r);
  return r;
}
void Factorizer::factor(std::span<const std::uint32_t> c, Factorization& out) {
  State& s = live(state_);
  std::lock_guard<std::mutex> lock(s.mutex);
  // Reuses out's storage where it can. If this throws, out may be partly written.
  core_factor(s.core, c, out);
}
void Factorizer::factor(std::span<const std::int32_t> c, Factorization& out) {
  State& s = live(state_);
  std::lock_guard<std::mutex> lock(s.mutex);
  core_factor(s.core, c, out);
}
bool Factorizer::is_irreducible(std::span<const std::uint32_t> c) {
  State& s = live(state_);
  std::lock_guard<std::mutex> lock(s.mutex);
  return core_is_irreducible(s.core, c);
}
bool Factorizer::is_irreducible(std::span<const std::int32_t> c) {
  State& s = live(state_);
  std::lock_guard<std::mutex> lock(s.mutex);
  return core_is_irreducible(s.core, c);
}
std::vector<std::uint32_t> Factorizer::parse(std::string_view text) {
  State& s = live(state_);
  std::lock_guard<std::mutex> lock(s.mutex);
  return core_parse(s.core, text);
}

Factorization factor(const PrimeField& field, std::span<const std::uint32_t> c) {
  // One thread means core_pool makes no pool. The tables built for this call go with the Core.
  Core core(field, 1);
  Factorization r;
  core_factor(core, c, r);
  return r;
}
Factorization factor(const PrimeField& field, std::span<const std::int32_t> c) {
  Core core(field, 1);
  Factorization r;
  core_factor(core, c, r);
  return r;
}
bool is_irreducible(const PrimeField& field, std::span<const std::uint32_t> c) {
  Core core(field, 1);
  return core_is_irreducible(core, c);
}
bool is_irreducible(const PrimeField& field, std::span<const std::int32_t> c) {
  Core core(field, 1);
  return core_is_irreducible(core, c);
}
std::vector<std::uint32_t> parse(const PrimeField& field, std::string_view text) {
  Core core(field, 1);
  return core_parse(core, text);
}

std::string format(const Factorization& r) {
  std::string line;
  bool first = true;
  // The leading coefficient is shown unless it is 1, but a result without factors always shows it,
  // so the constant 1 is not an empty line. For 2x^3 + 4x^2 + 2x over GF(65521) the entry for 2
  // comes first.
  if (r.factors.empty() || r.leading != 1) {
    format_entry(line, &r.leading, 0, 1);
    first = false;
  }
  for (const Factor& f : r.factors) {
    // format_entry gets a bare pointer and a degree, so an empty vector, possible in a hand-made
    // Factorization, is stopped first.
    if (f.coefficients.empty()) throw Error(Status::invalid_argument, "A factor has no coefficients!\n");
    if (!first) line.push_back(' ');
    first = false;
    format_entry(line, f.coefficients.data(), f.degree(), f.multiplicity);
  }
  // The newline belongs to the returned text, so kelbo_format counts it in its length.
  line.push_back('\n');
  return line;
}

}  // namespace kelbo

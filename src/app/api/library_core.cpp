/*
 * Runs the operations of the public interface on the factoring service and turns its answers into
 * the interface's own values. Each operation asks the core for a new ServiceCall, which carries
 * the field, the watch and the thread budget, and passes it to one service function. A refusal
 * becomes an exception through raise; otherwise the result is copied out of the service's blocks
 * into plain vectors. Nothing here locks, so the caller must keep two operations from using one
 * core at once.
 */
#include "library_core.hpp"

#include <string>

#include "service/memory_budget.hpp"
#include "text/messages.hpp"

namespace kelbo {
namespace {

// raise casts a Refused straight to a Status, so a value changed in one enum alone would report
// the wrong status; this stops the build instead.
static_assert(int(Status::ok) == int(Refused::none) && int(Status::field_unreadable) == int(Refused::field_unreadable) &&
              int(Status::field_too_large) == int(Refused::field_too_large) &&
              int(Status::field_not_prime) == int(Refused::field_not_prime) &&
              int(Status::no_field) == int(Refused::no_field) && int(Status::syntax) == int(Refused::syntax) &&
              int(Status::degree_too_large) == int(Refused::degree_too_large) &&
              int(Status::out_of_memory) == int(Refused::out_of_memory) &&
              int(Status::invalid_argument) == int(Refused::invalid_argument) &&
              int(Status::buffer_too_small) == int(Refused::buffer_too_small) &&
              int(Status::internal) == int(Refused::internal) && int(Status::cancelled) == int(Refused::cancelled));

// out := the service's factorization, copied out of its blocks.
void copy_out(const Factored& f, Factorization& out) {
  out.leading = f.leading;
  // Entries that survive the resize keep their vectors, so the assign below can reuse the storage
  // of a caller's earlier result.
  out.factors.resize(f.factors.size());
  for (std::size_t i = 0; i < f.factors.size(); ++i) {
    const PolyBlock* b = f.factors[i].poly.get();
    // A block of degree deg holds deg + 1 coefficients: x^2+1 has deg 2 and copies the three
    // values 1, 0, 1.
    out.factors[i].coefficients.assign(b->coeffs(), b->coeffs() + std::size_t{b->deg} + 1);
    out.factors[i].multiplicity = f.factors[i].count;
  }
}

template <class T>
void factor_any(LibraryCore& core, std::span<const T> c, Factorization& out) {
  Factored f;
  // raise throws before copy_out runs, so a refused polynomial leaves out as it was.
  if (Refusal r = service_factor(core.shared, core.thread, core.call(), c, f)) raise(r);
  copy_out(f, out);
}

template <class T>
bool irreducible_any(LibraryCore& core, std::span<const T> c) {
  bool answer = false;
  if (Refusal r = service_is_irreducible(core.shared, core.thread, core.call(), c, answer)) raise(r);
  return answer;
}

}  // namespace

void raise(const Refusal& r) { throw Error(static_cast<Status>(r.why), r.message); }

void check_thread_count(unsigned threads) {
  if (threads < 1 || threads > max_threads) raise(thread_count_refusal(threads, max_threads));
}

LibraryCore::LibraryCore(uint32_t prime, unsigned t)
    : p(prime), threads(t), shared(cpu_probe(), 0) {  // the limits are read when a polynomial needs them
  check_thread_count(threads);
  pool.threads = threads;
}

// The report is kept in the core because call() hands out its address, which must stay valid while
// the service runs.
void LibraryCore::set_watch(const Watch& w) {
  watch = w;
  report = ProgressReport{w.progress, w.context};
}

// Built afresh for each operation, so a new field or watch takes effect from the next one.
ServiceCall LibraryCore::call() {
  ServiceCall c;
  c.p = p;
  c.cancel = watch.cancel;
  if (watch.progress) c.sink.report = &report;
  // The budget counts the calling thread, so 4 threads ask for 3 helpers; with 1, no pool is
  // offered.
  if (threads > 1) {
    c.on_demand = &pool;
    c.helpers_wanted = threads - 1;
  }
  return c;
}

void core_factor(LibraryCore& core, std::span<const uint32_t> c, Factorization& out) { factor_any(core, c, out); }
void core_factor(LibraryCore& core, std::span<const int32_t> c, Factorization& out) { factor_any(core, c, out); }
void core_factor(LibraryCore& core, std::span<const int64_t> c, Factorization& out) { factor_any(core, c, out); }

void core_factor_text(LibraryCore& core, std::string_view text, Factorization& out) {
  // Without a NUL, find returns npos and substr takes the whole text.
  std::string writable(text.substr(0, text.find('\0')));  // NUL-terminated and writable, as the parser wants it
  Factored f;
  if (Refusal r = service_factor_text(core.shared, core.thread, core.call(), writable.data(), f)) raise(r);
  copy_out(f, out);
}

bool core_is_irreducible(LibraryCore& core, std::span<const uint32_t> c) { return irreducible_any(core, c); }
bool core_is_irreducible(LibraryCore& core, std::span<const int32_t> c) { return irreducible_any(core, c); }
bool core_is_irreducible(LibraryCore& core, std::span<const int64_t> c) { return irreducible_any(core, c); }

std::vector<uint32_t> core_parse(LibraryCore& core, std::string_view text) {
  std::vector<uint32_t> out;
  if (Refusal r = service_parse(core.shared, core.thread, core.call(), text, out)) raise(r);
  return out;
}

std::vector<Root> core_roots(LibraryCore& core, std::span<const int64_t> c) {
  std::vector<RootEntry> found;
  if (Refusal r = service_roots(core.shared, core.thread, core.call(), c, found)) raise(r);
  std::vector<Root> out(found.size());
  for (std::size_t i = 0; i < found.size(); ++i) out[i] = {found[i].root, found[i].multiplicity};
  return out;
}

void core_square_free(LibraryCore& core, std::span<const int64_t> c, Factorization& out) {
  Factored f;
  if (Refusal r = service_square_free(core.shared, core.thread, core.call(), c, f)) raise(r);
  copy_out(f, out);
}

bool core_is_square_free(LibraryCore& core, std::span<const int64_t> c) {
  bool answer = false;
  if (Refusal r = service_is_square_free(core.shared, core.thread, core.call(), c, answer)) raise(r);
  return answer;
}

DistinctDegree core_distinct_degree(LibraryCore& core, std::span<const int64_t> c) {
  Factored f;
  if (Refusal r = service_distinct_degree(core.shared, core.thread, core.call(), c, f)) raise(r);
  DistinctDegree out;
  out.leading = f.leading;
  // Here an entry's count is the degree of the irreducible factors, not a multiplicity. Over
  // GF(2), x(x+1)(x^2+x+1) gives degree 1 with 0, 1, 1 and degree 2 with 1, 1, 1.
  for (const FactorEntry& e : f.factors) {
    const PolyBlock* b = e.poly.get();
    out.products.push_back({e.count, std::vector<uint32_t>(b->coeffs(), b->coeffs() + std::size_t{b->deg} + 1)});
  }
  return out;
}

std::vector<uint32_t> core_random_irreducible(LibraryCore& core, uint32_t degree, uint64_t seed) {
  std::vector<uint32_t> out;
  if (Refusal r = service_random_irreducible(core.shared, core.thread, core.call(), degree, seed, out)) raise(r);
  return out;
}

std::string core_to_text(LibraryCore& core, std::span<const int64_t> c) {
  std::string out;
  // Writing text needs just the call's settings, so neither the shared part nor the thread's part
  // is passed.
  if (Refusal r = service_to_text(core.call(), c, out)) raise(r);
  return out;
}

}  // namespace kelbo

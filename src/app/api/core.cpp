#include "core.hpp"

#include <algorithm>
#include <string>

#include "engine/engine.hpp"
#include "factor/factor_polynomial.hpp"
#include "factor/irreducible.hpp"
#include "factor/memory_need.hpp"
#include "memory_limit.hpp"
#include "text/memory_check.hpp"
#include "text/message.hpp"
#include "text/numbers.hpp"
#include "text/polynomial_text.hpp"

namespace kelbo {
namespace {

uint32_t residue(uint32_t v, uint32_t p) { return v % p; }
uint32_t residue(int32_t v, uint32_t p) {
  const int64_t r = int64_t{v} % p;  // in (-p, p)
  return static_cast<uint32_t>(r < 0 ? r + p : r);
}

// Whether factoring's `bytes` fit in what the process may have. Reading the
// limits takes tens of microseconds (the files of /proc and /sys), more than
// a small polynomial's whole factorization, so they are read when a
// polynomial first needs more than always_fits: a process with less room
// than that fails before it gets here.
inline constexpr uint64_t always_fits = uint64_t{1} << 20;

bool memory_allows(Core& core, uint64_t bytes) {
  if (bytes <= always_fits) return true;
  if (!core.memory_read) {
    core.physical_memory = process_memory_limit().bytes;
    core.memory_read = true;
  }
  return memory_fits(bytes, core.physical_memory);
}

// The degree of c once reduced and trimmed; refuses one whose working memory
// would not fit, before anything is allocated for it.
template <class T>
uint32_t checked_degree(Core& core, std::span<const T> c) {
  core_pool(core);  // its threads first: the limit is read again once they run
  std::size_t n = c.size();
  while (n > 1 && residue(c[n - 1], core.p) == 0) --n;
  const uint64_t D = n > 0 ? n - 1 : 0;
  if (D > UINT32_MAX) {
    std::string m;
    append_format(m, "Degree %llu needs more memory than this machine has!\n", static_cast<unsigned long long>(D));
    throw Error(Status::degree_too_large, m);
  }
  if (!memory_allows(core, factoring_bytes(core.p, static_cast<uint32_t>(D))))
    throw Error(Status::degree_too_large, memory_refusal(static_cast<uint32_t>(D)));
  return static_cast<uint32_t>(D);
}

// The polynomial of c, reduced, of degree D, in a block of the workspace's pool.
template <class T>
Polynomial reduced_block(Core& core, std::span<const T> c, uint32_t D) {
  Polynomial a = poly_new(D, &core.ws.pool);
  for (uint32_t i = 0; i <= D && i < c.size(); ++i) a[i] = residue(c[i], core.p);
  a->deg = D;
  return a;
}

const Context& gfp_context(Core& core, uint32_t D) {
  if (!core.gfp || !context_serves(*core.gfp, core.p, D, core.cpu)) {
    core.gfp.reset();  // the old tables go before the new ones are made
    core.gfp = context_build(core.p, D, core.cpu);
  }
  return *core.gfp;
}

const Gf2Context& gf2_context(Core& core) {
  if (!core.gf2) core.gf2 = gf2_context_build(core.cpu);
  return *core.gf2;
}

// The view's share of the other threads: every one that pays at its degree
// and fits in memory beside the polynomial.
template <class E>
void give_threads(Core& core, E& view, uint32_t D) {
  view.pool = core_pool(core);
  if (!view.pool) return;
  view.helpers = helpers_for_polynomial(core.threads - 1, core.p, D, core.physical_memory);
}

// Runs work(engine) on the engine of the field at degree D.
template <class Work>
auto with_engine(Core& core, uint32_t D, Work&& work) {
  if (core.p == 2) {
    Gf2Engine E(gf2_context(core), core.ws, D);
    give_threads(core, E, D);
    return work(E);
  }
  Engine E(gfp_context(core, D), core.ws, D);
  give_threads(core, E, D);
  return work(E);
}

template <class T>
void factor_any(Core& core, std::span<const T> c, Factorization& out) {
  const uint32_t D = checked_degree(core, c);
  const Polynomial a = reduced_block(core, c, D);
  struct Emptied {  // the found blocks go back to the pool however the call ends
    FactorList& list;
    ~Emptied() { list.clear(); }
  } emptied{core.found};
  with_engine(core, D, [&](auto& E) { factor_polynomial(E, a.get(), core.found, Progress{}); });

  const uint32_t lead = a[D];
  out.leading = lead;
  // The driver lists a leading coefficient other than 1, and a constant, first.
  const std::size_t skip = D == 0 || lead != 1 ? 1 : 0;
  out.factors.resize(core.found.size() - skip);
  for (std::size_t i = skip; i < core.found.size(); ++i) {
    const PolyBlock* f = core.found[i].poly.get();
    Factor& into = out.factors[i - skip];
    into.coefficients.assign(f->coeffs(), f->coeffs() + std::size_t{f->deg} + 1);
    into.multiplicity = core.found[i].count;
  }
}

template <class T>
bool is_irreducible_any(Core& core, std::span<const T> c) {
  const uint32_t D = checked_degree(core, c);
  const Polynomial a = reduced_block(core, c, D);
  return with_engine(core, D, [&](auto& E) { return polynomial_is_irreducible(E, a.get()); });
}

}  // namespace

void check_thread_count(unsigned threads) {
  if (threads >= 1 && threads <= max_threads) return;
  std::string m;
  append_format(m, "Thread count %u is out of range (1 to %u)!\n", threads, max_threads);
  throw Error(Status::invalid_argument, m);
}

Core::Core(const PrimeField& field, unsigned t)
    : p(field.prime()), threads(t), cpu(cpu_probe()) {
  check_thread_count(threads);
}

ThreadPool* core_pool(Core& core) {
  if (core.threads > 1 && !core.pool) {
    // Under an address-space limit, only the workers that leave the
    // polynomials room; their stacks count against it once they run, their
    // heaps as they come.
    core.pool = std::make_unique<ThreadPool>(1 + workers_that_fit(core.threads - 1, read_memory_bounds()));
    core.physical_memory = process_memory_limit(core.pool->threads() - 1).bytes;
    core.memory_read = true;
  }
  return core.pool.get();
}

void core_factor(Core& core, std::span<const uint32_t> c, Factorization& out) { factor_any(core, c, out); }
void core_factor(Core& core, std::span<const int32_t> c, Factorization& out) { factor_any(core, c, out); }
bool core_is_irreducible(Core& core, std::span<const uint32_t> c) { return is_irreducible_any(core, c); }
bool core_is_irreducible(Core& core, std::span<const int32_t> c) { return is_irreducible_any(core, c); }

std::vector<uint32_t> core_parse(Core& core, std::string_view text) {
  std::string s(text);  // NUL-terminated and writable, as the parser wants it
  // A text without a term is refused as an empty term is (the program skips
  // such a line before it gets to the parser).
  if (!*skip_blanks(s.c_str())) throw Error(Status::syntax, "Cannot parse coefficient ''!\n");
  const uint32_t D = estimate_max_degree(s.c_str());
  if (!memory_allows(core, factoring_bytes(core.p, D)))
    throw Error(Status::degree_too_large, memory_refusal(D));
  Polynomial a = poly_new(D, &core.ws.pool);
  std::fill(a->coeffs(), a->coeffs() + std::size_t{D} + 1, 0u);
  std::string error;
  if (!parse_polynomial(s.data(), D, core.p, a.get(), error)) throw Error(Status::syntax, error);
  const uint32_t d = poly_trimmed_degree(a.get());
  if (d == 0 && a[0] == 0) return {};
  return std::vector<uint32_t>(a->coeffs(), a->coeffs() + std::size_t{d} + 1);
}

}  // namespace kelbo

#include "service/service.hpp"

#include <algorithm>

#include "engine/engine.hpp"
#include "factor/factor_polynomial.hpp"
#include "factor/irreducible.hpp"
#include "factor/memory_need.hpp"
#include "gf2/gf2_engine.hpp"
#include "kernels/random.hpp"
#include "service/memory_budget.hpp"
#include "service/memory_limit.hpp"
#include "service/modes.hpp"
#include "text/messages.hpp"
#include "text/numbers.hpp"
#include "text/polynomial_text.hpp"

namespace kelbo {

ThreadPool* PoolOnDemand::with_helpers(unsigned helpers, ServiceShared& shared) {
  const unsigned want = std::min(helpers, threads > 0 ? threads - 1 : 0);
  if (want == 0) return pool.get();
  if (!pool || pool->threads() - 1 < want) {
    pool.reset();  // its workers stop before the larger pool's start
    // Under an address-space limit, only the workers that leave the
    // polynomials room; their stacks count against it once they run, their
    // heaps as they come.
    pool = std::make_unique<ThreadPool>(1 + workers_that_fit(want, read_memory_bounds()));
    shared.memory = process_memory_limit(pool->threads() - 1).bytes;
    shared.memory_read = true;
  }
  return pool.get();
}

namespace {

uint32_t residue(int64_t v, uint32_t p) {
  const int64_t r = v % int64_t{p};  // in (-p, p)
  return static_cast<uint32_t>(r < 0 ? r + p : r);
}
uint32_t residue(uint32_t v, uint32_t p) { return v % p; }
uint32_t residue(int32_t v, uint32_t p) { return residue(int64_t{v}, p); }

// The context of GF(p), p > 2, for degree D: the one this thread used last
// while it serves, else one of the shared cache. The thread's old context
// goes first, so that its tables are not held while new ones are made.
const Context& gfp_context(ServiceShared& s, ServiceThread& t, uint32_t p, uint32_t D) {
  if (!t.recent.gfp || !context_serves(*t.recent.gfp, p, D, s.cpu)) {
    t.recent.gfp.reset();
    t.recent.gfp = s.contexts.gfp(p, D, s.cpu);
  }
  return *t.recent.gfp;
}

const Gf2Context& gf2_context(ServiceShared& s, ServiceThread& t) {
  if (!t.recent.gf2 || !(t.recent.gf2->cpu == s.cpu)) t.recent.gf2 = s.contexts.gf2(s.cpu);
  return *t.recent.gf2;
}

// What the engine views of a call at degree D share: the helpers that pay
// and fit, from the caller's pool or the one made on demand, and the cancel
// flag.
ViewShare share_for(ServiceShared& s, const ServiceCall& call, uint32_t D) {
  ViewShare share{nullptr, 0, call.cancel};
  share.interval_runs = interval_runs_fit(call.p, D, 0, s.memory);
  if (call.helpers_wanted == 0 || (!call.pool && !call.on_demand)) return share;
  unsigned helpers = helpers_for_polynomial(call.helpers_wanted, call.p, D, s.memory);
  if (helpers == 0) return share;
  if (call.pool) {
    share.pool = call.pool;
  } else {
    share.pool = call.on_demand->with_helpers(helpers, s);
    helpers = helpers_for_polynomial(helpers, call.p, D, s.memory);  // as the limits read with the pool allow
  }
  if (share.pool) share.helpers = std::min(helpers, share.pool->threads() - 1);
  share.interval_runs = interval_runs_fit(call.p, D, share.helpers, s.memory);
  return share;
}

// Runs work(engine) on the engine of the call's field at degree D: the
// packed one for GF(2), the word one otherwise. The one place engines are
// made.
template <class Work>
void with_engine(ServiceShared& s, ServiceThread& t, const ServiceCall& call, uint32_t D, Work&& work) {
  const ViewShare share = share_for(s, call, D);
  if (call.p == 2) {
    Gf2Engine E(gf2_context(s, t), t.ws, D, share);
    work(E);
    return;
  }
  Engine E(gfp_context(s, t, call.p, D), t.ws, D, share);
  work(E);
}

// Refuses a degree whose working memory would not fit in what the process
// may have (reading its limits first, when a polynomial first needs more
// than ServiceShared::memory_read_from).
Refusal check_memory(ServiceShared& s, uint32_t p, uint64_t D) {
  if (D > UINT32_MAX) return memory_refusal(D);
  const uint64_t bytes = factoring_bytes(p, static_cast<uint32_t>(D));
  if (!s.memory_read) {
    // Read as well where the interval runs would need more (they are
    // decided from the limit).
    if (factoring_bytes(p, static_cast<uint32_t>(D), true) <= ServiceShared::memory_read_from) return {};
    s.memory = process_memory_limit().bytes;
    s.memory_read = true;
  }
  if (!memory_fits(bytes, s.memory)) return memory_refusal(D);
  return {};
}

// The polynomial of c, reduced, in a block of the thread's pool.
template <class T>
Refusal reduced_block(ServiceShared& s, ServiceThread& t, const ServiceCall& call, std::span<const T> c,
                      Polynomial& into) {
  std::size_t n = c.size();
  while (n > 1 && residue(c[n - 1], call.p) == 0) --n;
  const uint64_t D = n > 0 ? n - 1 : 0;
  if (Refusal r = check_memory(s, call.p, D)) return r;
  into = poly_new(static_cast<uint32_t>(D), &t.ws.pool);
  into[0] = 0;
  for (std::size_t i = 0; i < n; ++i) into[i] = residue(c[i], call.p);
  into->deg = static_cast<uint32_t>(D);
  return {};
}

// out := the factorization of a, run to its end or refused as cancelled;
// the blocks of a cancelled call go back to the pool.
Refusal factor_block(ServiceShared& s, ServiceThread& t, const ServiceCall& call, const PolyBlock* a, Factored& out) {
  try {
    with_engine(s, t, call, a->deg, [&](auto& E) { factor_polynomial(E, a, out, call.sink); });
  } catch (const Cancelled&) {
    out.factors.clear();
    out.leading = 0;
    return cancelled_refusal();
  } catch (...) {
    out.factors.clear();
    out.leading = 0;
    throw;
  }
  return {};
}

Refusal irreducible_block(ServiceShared& s, ServiceThread& t, const ServiceCall& call, const PolyBlock* a,
                          bool& answer) {
  try {
    with_engine(s, t, call, a->deg, [&](auto& E) { answer = polynomial_is_irreducible(E, a); });
  } catch (const Cancelled&) {
    return cancelled_refusal();
  }
  return {};
}

// The text's degree bound, checked against the mode's limits and the
// memory, and the text parsed into a block of degree up to that bound.
// `bytes` := what factoring it holds at its peak.
Refusal parse_checked(ServiceShared& s, ServiceThread& t, const ServiceCall& call, char* text,
                      Polynomial& into, uint64_t& bytes) {
  // The program skips a line without a term before it gets here; callers of
  // the interfaces get the refusal of an empty term.
  if (!*skip_blanks(text)) return coefficient_unreadable_refusal("");
  const uint32_t D = estimate_max_degree(text);
  if (call.fft_limits) {
    if (Refusal r = PrimalFftMul::check(call.p, D)) return r;
  }
  if (Refusal r = check_memory(s, call.p, D)) return r;
  bytes = factoring_bytes(call.p, D, interval_runs_fit(call.p, D, 0, s.memory));
  if (call.fft_limits) PrimalFftMul::note(D, call.sink);
  into = poly_new(D, &t.ws.pool);
  std::fill(into->coeffs(), into->coeffs() + std::size_t{D} + 1, 0u);
  into->deg = 0;
  return parse_polynomial(text, D, call.p, into.get());
}

template <class T>
Refusal factor_any(ServiceShared& s, ServiceThread& t, const ServiceCall& call, std::span<const T> c, Factored& out) {
  out.factors.clear();
  Polynomial a = poly_new(0, &t.ws.pool);
  if (Refusal r = reduced_block(s, t, call, c, a)) return r;
  return factor_block(s, t, call, a.get(), out);
}

template <class T>
Refusal irreducible_any(ServiceShared& s, ServiceThread& t, const ServiceCall& call, std::span<const T> c,
                        bool& answer) {
  Polynomial a = poly_new(0, &t.ws.pool);
  if (Refusal r = reduced_block(s, t, call, c, a)) return r;
  return irreducible_block(s, t, call, a.get(), answer);
}

// Runs op(engine, block) on the reduced polynomial of c, refused as
// cancelled when its flag is set.
template <class Op>
Refusal on_block(ServiceShared& s, ServiceThread& t, const ServiceCall& call, std::span<const int64_t> c, Op&& op) {
  Polynomial a = poly_new(0, &t.ws.pool);
  if (Refusal r = reduced_block(s, t, call, c, a)) return r;
  try {
    with_engine(s, t, call, a->deg, [&](auto& E) { op(E, a.get()); });
  } catch (const Cancelled&) {
    return cancelled_refusal();
  }
  return {};
}

}  // namespace

Refusal service_roots(ServiceShared& s, ServiceThread& t, const ServiceCall& call, std::span<const int64_t> c,
                      std::vector<RootEntry>& out) {
  out.clear();
  const Refusal r = on_block(s, t, call, c, [&](auto& E, const PolyBlock* a) { find_roots(E, a, out, call.sink); });
  if (r) out.clear();
  return r;
}

Refusal service_square_free(ServiceShared& s, ServiceThread& t, const ServiceCall& call, std::span<const int64_t> c,
                            Factored& out) {
  out.factors.clear();
  const Refusal r =
      on_block(s, t, call, c, [&](auto& E, const PolyBlock* a) { square_free_decompose(E, a, out, call.sink); });
  if (r) out = {};
  return r;
}

Refusal service_is_square_free(ServiceShared& s, ServiceThread& t, const ServiceCall& call,
                               std::span<const int64_t> c, bool& answer) {
  return on_block(s, t, call, c, [&](auto& E, const PolyBlock* a) { answer = polynomial_is_square_free(E, a); });
}

Refusal service_distinct_degree(ServiceShared& s, ServiceThread& t, const ServiceCall& call,
                                std::span<const int64_t> c, Factored& out) {
  out.factors.clear();
  const Refusal r =
      on_block(s, t, call, c, [&](auto& E, const PolyBlock* a) { distinct_degree_decompose(E, a, out, call.sink); });
  if (r) out = {};
  return r;
}

Refusal service_random_irreducible(ServiceShared& s, ServiceThread& t, const ServiceCall& call, uint32_t n,
                                   uint64_t seed, std::vector<uint32_t>& out) {
  out.clear();
  if (n == 0) return no_irreducible_of_degree_zero_refusal();
  if (Refusal r = check_memory(s, call.p, n)) return r;
  Polynomial a = poly_new(n, &t.ws.pool);
  a->deg = n;
  Random draws{seed};
  try {
    with_engine(s, t, call, n, [&](auto& E) {
      // About one polynomial in n is irreducible.
      for (;;) {
        E.check_cancel();
        for (uint32_t i = 0; i < n; ++i) a[i] = random_below(draws, call.p);
        a[n] = 1;
        if (polynomial_is_irreducible(E, a.get())) return;
      }
    });
  } catch (const Cancelled&) {
    return cancelled_refusal();
  }
  out.assign(a->coeffs(), a->coeffs() + std::size_t{n} + 1);
  return {};
}

Refusal service_to_text(const ServiceCall& call, std::span<const int64_t> c, std::string& out) {
  out.clear();
  std::vector<uint32_t> r(c.size());
  std::size_t n = c.size();
  for (std::size_t i = 0; i < n; ++i) r[i] = residue(c[i], call.p);
  while (n > 1 && r[n - 1] == 0) --n;
  if (n == 0) r.assign(1, 0), n = 1;
  format_polynomial(out, r.data(), static_cast<uint32_t>(n - 1));
  return {};
}

Refusal service_factor_text(ServiceShared& s, ServiceThread& t, const ServiceCall& call, char* text, Factored& out) {
  out.factors.clear();
  Polynomial a = poly_new(0, &t.ws.pool);
  uint64_t bytes = 0;
  // A size estimated from the text, not the parsed degree, as the check has it.
  if (Refusal r = parse_checked(s, t, call, text, a, bytes)) return r;
  MemoryAdmission::Scope admitted(call.admission, bytes);
  return factor_block(s, t, call, a.get(), out);
}

Refusal service_factor(ServiceShared& s, ServiceThread& t, const ServiceCall& call, std::span<const uint32_t> c,
                       Factored& out) {
  return factor_any(s, t, call, c, out);
}
Refusal service_factor(ServiceShared& s, ServiceThread& t, const ServiceCall& call, std::span<const int32_t> c,
                       Factored& out) {
  return factor_any(s, t, call, c, out);
}
Refusal service_factor(ServiceShared& s, ServiceThread& t, const ServiceCall& call, std::span<const int64_t> c,
                       Factored& out) {
  return factor_any(s, t, call, c, out);
}

Refusal service_is_irreducible(ServiceShared& s, ServiceThread& t, const ServiceCall& call,
                               std::span<const uint32_t> c, bool& answer) {
  return irreducible_any(s, t, call, c, answer);
}
Refusal service_is_irreducible(ServiceShared& s, ServiceThread& t, const ServiceCall& call,
                               std::span<const int32_t> c, bool& answer) {
  return irreducible_any(s, t, call, c, answer);
}
Refusal service_is_irreducible(ServiceShared& s, ServiceThread& t, const ServiceCall& call,
                               std::span<const int64_t> c, bool& answer) {
  return irreducible_any(s, t, call, c, answer);
}

Refusal service_parse(ServiceShared& s, ServiceThread& t, const ServiceCall& call, std::string_view text,
                      std::vector<uint32_t>& out) {
  out.clear();
  std::string writable(text.substr(0, text.find('\0')));
  Polynomial a = poly_new(0, &t.ws.pool);
  uint64_t bytes = 0;
  if (Refusal r = parse_checked(s, t, call, writable.data(), a, bytes)) return r;
  const uint32_t d = poly_trimmed_degree(a.get());
  if (d == 0 && a[0] == 0) return {};
  out.assign(a->coeffs(), a->coeffs() + std::size_t{d} + 1);
  return {};
}

}  // namespace kelbo

// The factoring service: one polynomial, as text or as coefficients, over
// GF(p), checked (the mode's limits, the memory its degree needs), parsed,
// factored on the field's engine with the helper threads that pay and fit,
// and given back as its leading coefficient and factors, or refused. Every
// front end (the program's loop and stream, the C++ and C interfaces, the
// Python module) is a shell over these calls.
//
// What the threads of one caller share, read-only but for the locked cache
// of contexts, is a ServiceShared; what a thread owns (its workspace and the
// contexts it used last) is its ServiceThread. The factors a call gives back
// are blocks of the calling thread's pool: they stay on that thread.
#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/thread_pool.hpp"
#include "engine/workspace.hpp"
#include "factor/decompositions.hpp"
#include "factor/factor_list.hpp"
#include "factor/progress.hpp"
#include "kernels/cpu.hpp"
#include "service/admission.hpp"
#include "service/contexts.hpp"
#include "text/refusal.hpp"

namespace kelbo {

struct ServiceShared {
  CpuFeatures cpu;           // what the processor offers the kernels
  uint64_t memory = 0;       // bytes the process may use, 0 when unknown
  bool memory_read = false;  // memory holds the process's limits (memory_limit.hpp)
  Contexts contexts;         // kept between calls while they serve

  // Until memory_read is set, the limits are read when a polynomial first
  // needs more than memory_read_from bytes: reading them takes tens of
  // microseconds (files of /proc and /sys), more than factoring a small
  // polynomial, and a process with less room than that fails before it
  // gets here. The program reads them before its first command, so that its
  // workers only read `memory`.
  static constexpr uint64_t memory_read_from = uint64_t{1} << 20;

  ServiceShared(const CpuFeatures& c, uint64_t m) : cpu(c), memory(m) {}
};

struct ServiceThread {
  Workspace& ws;
  RecentContexts recent;
};

// The thread counts a caller may ask for, its own thread included (the
// program's KELBO_THREADS, the interfaces' thread counts).
inline constexpr unsigned max_threads = 1024;

// A pool made when a polynomial first would use helpers, with as many workers
// as the largest such polynomial asked for so far (at most threads - 1), so
// that a caller allowed many threads starts none for small polynomials.
struct PoolOnDemand {
  unsigned threads = 1;  // the caller's budget, its own thread included
  std::unique_ptr<ThreadPool> pool;
  // A pool with at least `helpers` workers (fewer than that when the budget
  // has fewer, or an address-space limit leaves room for fewer, or fewer
  // could start), or null for none. A new pool reads the limits again into
  // `shared`: the workers' stacks count against them once they run.
  ThreadPool* with_helpers(unsigned helpers, ServiceShared& shared);
};

// How one call runs.
struct ServiceCall {
  uint32_t p = 0;             // the field, a prime checked by read_field_size or check_field_size
  bool fft_limits = false;    // refuse what "--fft" refuses and note its set-up (service/modes.hpp)
  Progress sink;              // notes, counters and reports of the stages
  const std::atomic<bool>* cancel = nullptr;  // set to stop the call: it is refused as cancelled
  // Helper threads: up to helpers_wanted workers of `pool`, or of the pool
  // made on demand.
  ThreadPool* pool = nullptr;
  PoolOnDemand* on_demand = nullptr;
  unsigned helpers_wanted = 0;
  MemoryAdmission* admission = nullptr;  // shared with calls that run at once, or none
};

// out := the factorization of the polynomial text (writable, NUL-terminated,
// the program's syntax; cut in place while it is read and put back). A text
// without a term is refused as an empty term.
Refusal service_factor_text(ServiceShared& shared, ServiceThread& thread, const ServiceCall& call, char* text,
                            Factored& out);

// out := the factorization of the polynomial of coefficients c, lowest
// first, each taken modulo p exactly (negative ones to their residue); zeros
// on top are allowed, and no coefficient at all is zero.
Refusal service_factor(ServiceShared& shared, ServiceThread& thread, const ServiceCall& call,
                       std::span<const uint32_t> c, Factored& out);
Refusal service_factor(ServiceShared& shared, ServiceThread& thread, const ServiceCall& call,
                       std::span<const int32_t> c, Factored& out);
Refusal service_factor(ServiceShared& shared, ServiceThread& thread, const ServiceCall& call,
                       std::span<const int64_t> c, Factored& out);

// answer := whether the polynomial is irreducible (a constant is not).
Refusal service_is_irreducible(ServiceShared& shared, ServiceThread& thread, const ServiceCall& call,
                               std::span<const uint32_t> c, bool& answer);
Refusal service_is_irreducible(ServiceShared& shared, ServiceThread& thread, const ServiceCall& call,
                               std::span<const int32_t> c, bool& answer);
Refusal service_is_irreducible(ServiceShared& shared, ServiceThread& thread, const ServiceCall& call,
                               std::span<const int64_t> c, bool& answer);

// out := the coefficients of the polynomial text, lowest first, with no zero
// on top (none for zero). Reads up to a NUL if the text holds one.
Refusal service_parse(ServiceShared& shared, ServiceThread& thread, const ServiceCall& call, std::string_view text,
                      std::vector<uint32_t>& out);

// Short of a factorization, for coefficients c as service_factor takes them:
// out := the roots in GF(p) with their multiplicities, ascending (a gcd with
// x^p - x and a split into linear factors, no full factorization).
Refusal service_roots(ServiceShared& shared, ServiceThread& thread, const ServiceCall& call,
                      std::span<const int64_t> c, std::vector<RootEntry>& out);
// out := the leading coefficient and the square-free parts by multiplicity.
Refusal service_square_free(ServiceShared& shared, ServiceThread& thread, const ServiceCall& call,
                            std::span<const int64_t> c, Factored& out);
Refusal service_is_square_free(ServiceShared& shared, ServiceThread& thread, const ServiceCall& call,
                               std::span<const int64_t> c, bool& answer);
// out := the leading coefficient and, for each degree d (the entries'
// counts), the product of the factors of degree d with their multiplicities.
Refusal service_distinct_degree(ServiceShared& shared, ServiceThread& thread, const ServiceCall& call,
                                std::span<const int64_t> c, Factored& out);
// out := the coefficients of a monic irreducible polynomial of degree n >= 1,
// lowest first, drawn from a generator that the seed alone starts: the same
// seed gives the same polynomial, whatever the threads.
Refusal service_random_irreducible(ServiceShared& shared, ServiceThread& thread, const ServiceCall& call, uint32_t n,
                                   uint64_t seed, std::vector<uint32_t>& out);
// out := the polynomial of c, reduced, in the program's syntax as a result
// line writes a factor (without the parentheses): "x^2+4x+1", "0".
Refusal service_to_text(const ServiceCall& call, std::span<const int64_t> c, std::string& out);

}  // namespace kelbo

// What a Factorizer (C++) or a kelbo_factorizer (C) holds over the factoring
// service: the field in force, the thread budget, the service's shared part
// and the calling thread's part, the pool made when a polynomial first needs
// helpers, and the watch of its calls. Neither shell adds a lock of the
// other: each takes one lock a call around what it does here.
#pragma once
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "engine/workspace.hpp"
#include "kelbo/kelbo.hpp"
#include "service/service.hpp"
#include "text/refusal.hpp"

namespace kelbo {

// Throws the refusal as Error: the same status, the same message.
[[noreturn]] void raise(const Refusal& r);

// Throws invalid_argument unless 1 <= threads <= max_threads.
void check_thread_count(unsigned threads);

struct LibraryCore {
  uint32_t p;
  unsigned threads;
  ServiceShared shared;
  Workspace ws;
  ServiceThread thread{ws, {}};
  PoolOnDemand pool;
  Watch watch;
  ProgressReport report;  // the watch's progress, as the stages report it

  LibraryCore(uint32_t p, unsigned threads);
  LibraryCore(const LibraryCore&) = delete;
  LibraryCore& operator=(const LibraryCore&) = delete;
  void set_watch(const Watch& w);
  // A call over the field in force with the thread budget and the watch.
  ServiceCall call();
};

// The service's answers copied into the interface's values; refusals thrown.
void core_factor(LibraryCore& core, std::span<const uint32_t> c, Factorization& out);
void core_factor(LibraryCore& core, std::span<const int32_t> c, Factorization& out);
void core_factor(LibraryCore& core, std::span<const int64_t> c, Factorization& out);
void core_factor_text(LibraryCore& core, std::string_view text, Factorization& out);
bool core_is_irreducible(LibraryCore& core, std::span<const uint32_t> c);
bool core_is_irreducible(LibraryCore& core, std::span<const int32_t> c);
bool core_is_irreducible(LibraryCore& core, std::span<const int64_t> c);
std::vector<uint32_t> core_parse(LibraryCore& core, std::string_view text);
std::vector<Root> core_roots(LibraryCore& core, std::span<const int64_t> c);
void core_square_free(LibraryCore& core, std::span<const int64_t> c, Factorization& out);
bool core_is_square_free(LibraryCore& core, std::span<const int64_t> c);
DistinctDegree core_distinct_degree(LibraryCore& core, std::span<const int64_t> c);
std::vector<uint32_t> core_random_irreducible(LibraryCore& core, uint32_t degree, uint64_t seed);
std::string core_to_text(LibraryCore& core, std::span<const int64_t> c);

}  // namespace kelbo

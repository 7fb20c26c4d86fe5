// One run of the program: the options, the field in force, whether a result
// line has been printed, the contexts kept between polynomials and the main
// thread's workspace. The front end creates it and hands it down; nothing of
// it is process-wide.
#pragma once
#include <cstdint>
#include <memory>

#include "engine/context.hpp"
#include "engine/workspace.hpp"
#include "factor/progress.hpp"
#include "gf2/gf2_engine.hpp"
#include "kernels/cpu.hpp"
#include "text/field_size.hpp"

namespace kelbo {

struct Session {
  int verbosity = 0;            // 0 silent, 1 stage messages, 2 progress counters too
  bool use_fft = false;         // polynomials are checked against the "--fft" limits
  bool field_selected = false;  // a field has been chosen at least once
  uint32_t field_prime = 0;     // the prime of the field in force
  bool factored_any = false;    // a result line has been printed
  PrimeAnswers recent_primes;
  CpuFeatures cpu;              // what the processor offers the kernels
  uint64_t physical_memory = 0;  // bytes, 0 when unknown
  std::unique_ptr<const Context> gfp;     // the last GF(p) context, kept while it serves
  std::unique_ptr<const Gf2Context> gf2;  // made at the first GF(2) polynomial
  Workspace ws;                            // the main thread's scratch

  Session();
  Progress progress() const { return Progress{verbosity}; }
};

// The context for GF(p), p > 2, at degree D: the one kept while it serves,
// a new one otherwise.
const Context& session_context(Session& s, uint32_t p, uint32_t D);
const Gf2Context& session_gf2_context(Session& s);

}  // namespace kelbo

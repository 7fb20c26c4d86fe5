// One run of the program: the options, the field in force, whether a result
// line has been printed, the contexts it keeps between polynomials and the
// main thread's workspace. The front end creates it and hands it down;
// nothing of it is process-wide.
#pragma once
#include <cstdint>
#include <memory>

#include "app/contexts.hpp"
#include "engine/workspace.hpp"
#include "kernels/cpu.hpp"
#include "text/field_size.hpp"

namespace kelbo {

struct Stream;

struct Session {
  int verbosity = 0;            // 0 silent, 1 stage messages, 2 progress counters too
  bool use_fft = false;         // polynomials are checked against the "--fft" limits
  bool field_selected = false;  // a field has been chosen at least once
  uint32_t field_prime = 0;     // the prime of the field in force
  bool factored_any = false;    // a result line has been printed
  PrimeAnswers recent_primes;
  CpuFeatures cpu;               // what the processor offers the kernels
  uint64_t physical_memory = 0;  // bytes the process may have, 0 when unknown
  Contexts contexts;             // shared with the stream's workers
  Workspace ws;                  // the main thread's scratch
  std::unique_ptr<Stream> stream;  // with several threads: pool, sequencer, admission

  Session();
  ~Session();
};

}  // namespace kelbo

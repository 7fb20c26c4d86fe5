// One run of the program: the options, the field in force, whether a result
// line has been printed, the service's shared part (the processor's kernels,
// the memory it may use, the contexts it keeps between polynomials) and the
// main thread's workspace. The front end creates it and hands it down;
// nothing of it is process-wide.
#pragma once
#include <cstdint>
#include <memory>

#include "engine/workspace.hpp"
#include "service/service.hpp"
#include "text/field_size.hpp"

namespace kelbo {

struct Stream;

// What every polynomial of the run is factored with, fixed before the first
// command.
struct RunSettings {
  int verbosity = 0;     // 0 silent, 1 stage messages, 2 progress counters too
  bool use_fft = false;  // polynomials are checked against the "--fft" limits
};

struct Session {
  int verbosity = 0;
  bool use_fft = false;
  bool field_selected = false;  // a field has been chosen at least once
  uint32_t field_prime = 0;     // the prime of the field in force
  bool factored_any = false;    // a result line has been printed
  PrimeAnswers recent_primes;
  ServiceShared service;           // shared with the stream's workers
  Workspace ws;                    // the main thread's scratch
  std::unique_ptr<Stream> stream;  // with several threads: pool, sequencer, admission

  Session();
  ~Session();
  RunSettings settings() const { return {verbosity, use_fft}; }
};

}  // namespace kelbo

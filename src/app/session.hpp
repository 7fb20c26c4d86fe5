// One run of the program: the options, the field in force, whether a result
// line has been printed, and the two engines, which the front end creates and
// hands down. Nothing of it is process-wide.
#pragma once
#include <cstdint>

#include "fft/fft_mul.hpp"
#include "field/progress.hpp"
#include "poly/engine.hpp"
#include "poly/gf2_engine.hpp"
#include "fft/karatsuba_mul.hpp"

namespace kelbo {

struct Session {
  int verbosity = 0;          // 0 silent, 1 stage messages, 2 progress counters too
  bool use_fft = false;       // polynomials go to the PrimalFftMul engine
  bool field_selected = false;  // a field has been chosen at least once
  uint32_t field_prime = 0;   // the prime of the field in force
  bool factored_any = false;  // a result line has been printed
  Engine<KaratsubaMul> karatsuba;
  Engine<PrimalFftMul> fft;
  Gf2Engine gf2;  // takes GF(2) in both modes

  Progress progress() const { return Progress{verbosity}; }
};

}  // namespace kelbo

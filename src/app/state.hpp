// Process-wide state: set by the options and the commands, read everywhere.
// All of it starts zero or off and is never reset.
#pragma once
#include <cstdint>

namespace kelbo {

extern int verbosity;       // 0 silent, 1 stage messages, 2 progress counters too
extern bool use_fft;        // polynomials go to the PrimalFftMul engine
extern bool field_selected; // a field has been chosen at least once
extern bool factored_any;   // a result line has been printed

}  // namespace kelbo

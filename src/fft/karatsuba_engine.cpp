// The KaratsubaMul instance of the engine: the instantiation of the generic
// operations over the shared products.
#include "fft/karatsuba_mul.hpp"

#include "poly/engine_setup.hpp"

namespace kelbo {

template struct Engine<KaratsubaMul>;

}  // namespace kelbo

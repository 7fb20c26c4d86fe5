#include "factor/factor_polynomial.hpp"

#include "factor/driver.hpp"
#include "fft/fft_mul.hpp"
#include "poly/engine.hpp"
#include "poly/frobenius.hpp"
#include "poly/gf2_engine.hpp"
#include "fft/karatsuba_mul.hpp"

namespace kelbo {

template void factor_polynomial(Engine<KaratsubaMul>&, const Polynomial&, FactorList&, const Progress&);
template void factor_polynomial(Engine<PrimalFftMul>&, const Polynomial&, FactorList&, const Progress&);
template void factor_polynomial(Gf2Engine&, const Polynomial&, FactorList&, const Progress&);

}  // namespace kelbo

/*
 * Compiles the driver's template body for both engines; callers that include only the declaration
 * link against these instantiations.
 */
#include "factor/factor_polynomial.hpp"

#include "engine/engine.hpp"
#include "factor/driver.hpp"
#include "gf2/gf2_engine.hpp"

namespace kelbo {

template void factor_polynomial(Engine&, const PolyBlock*, Factored&, const Progress&);
template void factor_polynomial(Gf2Engine&, const PolyBlock*, Factored&, const Progress&);

}  // namespace kelbo

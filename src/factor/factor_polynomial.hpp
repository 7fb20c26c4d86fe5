// The factoring library's entry: the driver over either engine. The stages
// are templates over the engine's domain, instantiated once for each
// engine in the library.
#pragma once
#include "engine/poly_block.hpp"
#include "factor/domain.hpp"
#include "factor/factor_list.hpp"
#include "factor/progress.hpp"

namespace kelbo {

// out := the factorization of input (out.factors empty on entry); see
// driver.hpp.
template <FactorDomain E>
void factor_polynomial(E& eng, const PolyBlock* input, Factored& out, const Progress& sink);

}  // namespace kelbo

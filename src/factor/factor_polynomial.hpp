// The factoring library's entry: the driver over either engine. Its stages are
// templates over the engine, instantiated once for each in the library.
#pragma once
#include "factor/factor_list.hpp"
#include "field/progress.hpp"

namespace kelbo {

// Fills out (empty on entry) with the factorization of input; see driver.hpp.
template <class E>
void factor_polynomial(E& eng, const Polynomial& input, FactorList& out, const Progress& sink);

}  // namespace kelbo

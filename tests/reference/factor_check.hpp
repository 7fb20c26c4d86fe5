// Independent checks of a factorization: the product of the factors gives
// the polynomial back, every factor is monic and irreducible by Rabin's test,
// and the entries come in the order the result line promises. Also writes and
// reads result lines. It knows nothing of the program's stages.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "reference/naive.hpp"

namespace factorcheck {

// One entry of a result: a multiplicity and a trimmed polynomial (the zero
// constant is the empty polynomial).
struct Factor {
  uint64_t count = 0;
  naive::Poly poly;
};

// Empty when factors is exactly the factorization of the trimmed f over
// GF(p): a constant alone for a constant f; otherwise the leading
// coefficient when it is not 1, then distinct monic irreducible factors in
// ascending (multiplicity, degree, coefficients from the top) order whose
// product with their multiplicities is f. Otherwise says what is wrong.
std::string check_factorization(const naive::Poly& f, const std::vector<Factor>& factors, uint64_t p);

// Rabin's test on a monic f, with the p-th power map applied as the matrix of
// x^(i p) mod f (it is linear over GF(p)), so that n Frobenius steps cost n
// matrix products instead of n modular powers; a root in GF(p) is looked for
// first, which settles most reducible f. Sums of products are reduced lazily
// (p < 2^31). Same answers as naive::is_irreducible, affordable at degree
// several hundred for any p.
bool is_irreducible(const naive::Poly& f, uint64_t p);

// The result line of factors, newline included, written from the rules of
// the output format alone.
std::string format_result_line(const std::vector<Factor>& factors);

// Reads one printed result line (without its newline) into factors. False,
// with the reason, when it is not in the exact output format.
bool read_result_line(const std::string& line, std::vector<Factor>& factors, std::string& why);

}  // namespace factorcheck

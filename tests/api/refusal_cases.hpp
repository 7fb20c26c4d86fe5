// Inputs the program refuses, with the status the interface gives them and
// the message the program prints: the interface's tests expect the message
// from the library (text_test.cpp) and from the program itself
// (program_test.cpp), so that both agree byte for byte.
#pragma once
#include <string>
#include <vector>

#include "kelbo/kelbo.hpp"

namespace apitest {

struct Refusal {
  std::string name;
  std::string field;  // the size text after "gf"
  std::string text;   // a polynomial text over that field; empty: the field itself is refused
  kelbo::Status status;
  std::string message;
};

inline void PrintTo(const Refusal& r, std::ostream* os) { *os << r.name; }

inline const std::vector<Refusal>& refusals() {
  using S = kelbo::Status;
  static const std::vector<Refusal> all = {
      {"field_not_prime", "91", "", S::field_not_prime, "Unsupported nonprimal finite field size 91!\n"},
      {"field_zero", "0", "", S::field_not_prime, "Unsupported nonprimal finite field size 0!\n"},
      {"field_one", "1", "", S::field_not_prime, "Unsupported nonprimal finite field size 1!\n"},
      {"field_2_to_31", "2147483648", "", S::field_too_large, "Finite field with 2147483648 elements is too large!\n"},
      {"field_past_32_bits", "000099999999999999999999", "", S::field_too_large,
       "Finite field with 99999999999999999999 elements is too large!\n"},
      {"field_letters", "abc", "", S::field_unreadable, "Error parsing size of finite field 'abc'!\n"},
      {"field_sign", "-5", "", S::field_unreadable, "Error parsing size of finite field '-5'!\n"},
      {"field_empty", "", "", S::field_unreadable, "Error parsing size of finite field ''!\n"},
      {"coefficient", "101", "x^2 + y", S::syntax, "Cannot parse coefficient 'y'!\n"},
      {"coefficient_empty", "101", "x^2 +", S::syntax, "Cannot parse coefficient ''!\n"},
      {"coefficient_star", "7", "*x", S::syntax, "Cannot parse coefficient '*'!\n"},
      {"double_sign", "7", "--1", S::syntax, "Cannot parse coefficient ''!\n"},
      {"exponent", "101", "x^", S::syntax, "Cannot parse exponent 'x^'!\n"},
      {"exponent_blank", "101", "3 + x^ + 1", S::syntax, "Cannot parse exponent 'x^ '!\n"},
      {"exponent_sign", "2", "x^-2", S::syntax, "Cannot parse exponent 'x^'!\n"},
      {"exponent_past_32_bits", "5", "x^99999999999", S::syntax, "Degree 99999999999 too large, expected 1 maximum!\n"},
      {"memory", "101", "x^4000000000", S::degree_too_large, "Degree 4000000000 needs more memory than this machine has!\n"},
      {"memory_gf2", "2", "x^3 + x^1073741823", S::degree_too_large,
       "Degree 1073741823 needs more memory than this machine has!\n"},
  };
  return all;
}

}  // namespace apitest

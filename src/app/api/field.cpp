// The field value, the error type and the version of the interface.
#include <cstdio>
#include <string>

#include "kelbo/kelbo.hpp"
#include "library_core.hpp"
#include "text/field_size.hpp"

namespace kelbo {

Error::Error(Status status, const std::string& message) : std::runtime_error(message), status_(status) {}
Error::~Error() = default;

const char* version() noexcept { return KELBO_VERSION_STRING; }

std::uint32_t PrimeField::checked(bool negative, std::uint64_t magnitude) {
  uint32_t p = 0;
  Refusal r;
  if (negative) {
    // As the program reads these digits: a sign is no number.
    char digits[24];
    std::snprintf(digits, sizeof digits, "-%llu", static_cast<unsigned long long>(magnitude));
    r = read_field_size(digits, nullptr, p);
  } else if (magnitude > INT64_MAX) {
    const std::string digits = std::to_string(magnitude);
    r = read_field_size(digits.c_str(), nullptr, p);
  } else {
    r = check_field_size(static_cast<int64_t>(magnitude), p);
  }
  if (r) raise(r);
  return p;
}

PrimeField PrimeField::from_text(std::string_view size_text) {
  PrimeField f(2);
  uint32_t p = 0;
  if (Refusal r = read_field_size(std::string(size_text).c_str(), nullptr, p)) raise(r);
  f.p_ = p;
  return f;
}

}  // namespace kelbo

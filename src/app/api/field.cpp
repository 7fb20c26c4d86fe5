// The field value and the error type of the interface.
#include <string>

#include "kelbo/kelbo.hpp"
#include "text/field_size.hpp"

namespace kelbo {
namespace {

Status status_of(FieldSizeStatus s) {
  switch (s) {
    case FieldSizeStatus::ok: return Status::ok;
    case FieldSizeStatus::unreadable: return Status::field_unreadable;
    case FieldSizeStatus::too_large: return Status::field_too_large;
    case FieldSizeStatus::not_prime: return Status::field_not_prime;
  }
  return Status::internal;
}

uint32_t checked_prime(const char* size_text) {
  FieldSize size = read_field_size(size_text, nullptr);
  if (size.status != FieldSizeStatus::ok) throw Error(status_of(size.status), size.message);
  return size.p;
}

}  // namespace

Error::Error(Status status, const std::string& message) : std::runtime_error(message), status_(status) {}
Error::~Error() = default;

// The number goes through the program's own reading of a size, so that the
// refusals carry its messages.
PrimeField::PrimeField(std::uint64_t p) : p_(checked_prime(std::to_string(p).c_str())) {}

PrimeField PrimeField::from_text(std::string_view size_text) {
  PrimeField f(2);
  f.p_ = checked_prime(std::string(size_text).c_str());
  return f;
}

}  // namespace kelbo

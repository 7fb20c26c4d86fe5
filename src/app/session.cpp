#include "app/session.hpp"

#include "app/stream.hpp"
#include "service/memory_budget.hpp"

namespace kelbo {

Session::Session() : service(cpu_probe(), machine_memory_bytes()) {}

// The stream's workers use the session's service: they finish first.
Session::~Session() { stream.reset(); }

}  // namespace kelbo

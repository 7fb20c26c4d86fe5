#include "app/session.hpp"

#include "app/stream.hpp"
#include "text/memory_check.hpp"

namespace kelbo {

Session::Session() : cpu(cpu_probe()), physical_memory(machine_memory_bytes()) {}

// The stream's workers use the session's contexts: they finish first.
Session::~Session() { stream.reset(); }

}  // namespace kelbo

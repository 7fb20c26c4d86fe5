#include "app/session.hpp"

#include "app/stream.hpp"
#include "memory_limit.hpp"

namespace kelbo {

Session::Session() : cpu(cpu_probe()), physical_memory(process_memory_limit().bytes) {}

// The stream's workers use the session's contexts: they finish first.
Session::~Session() { stream.reset(); }

}  // namespace kelbo

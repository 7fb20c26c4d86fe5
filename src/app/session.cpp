#include "app/session.hpp"

#include "app/stream.hpp"
#include "service/memory_limit.hpp"

namespace kelbo {

Session::Session() : service(cpu_probe(), process_memory_limit().bytes) { service.memory_read = true; }

// The stream's workers use the session's service: they finish first.
Session::~Session() { stream.reset(); }

}  // namespace kelbo

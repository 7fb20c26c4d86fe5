#include "app/stdout_writes.hpp"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "text/messages.hpp"

namespace kelbo {
namespace {

// The errno of the first failed write, 0 while none has failed. Standard
// output is one for the process, and so is the fact that it failed; the
// stream's workers write to it too.
std::atomic<int> first_error{0};

void remember(int error) {
  int none = 0;
  first_error.compare_exchange_strong(none, error ? error : EIO);
}

}  // namespace

void write_stdout(const char* s, std::size_t n) {
  if (n == 0) return;
  errno = 0;
  if (std::fwrite(s, 1, n, stdout) < n) remember(errno);
}

void flush_stdout() {
  errno = 0;
  if (std::fflush(stdout) != 0) remember(errno);
}

bool stdout_failed() { return first_error.load(std::memory_order_relaxed) != 0; }

bool report_stdout_failure() {
  const int error = first_error.load();
  if (error == 0) return false;
  const std::string line = write_error_text(std::strerror(error));
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
  return true;
}

}  // namespace kelbo

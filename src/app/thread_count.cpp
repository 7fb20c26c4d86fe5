#include "app/thread_count.hpp"

#include <sched.h>
#include <unistd.h>

#include <string>

#include "text/messages.hpp"

namespace kelbo {

ThreadCount thread_count(const char* value, unsigned default_threads) {
  ThreadCount c;
  c.threads = default_threads;
  if (!value) return c;
  unsigned n = 0;
  bool ok = *value != '\0';
  for (const char* s = value; ok && *s; ++s) {
    if (*s < '0' || *s > '9') {
      ok = false;
    } else {
      n = n * 10 + static_cast<unsigned>(*s - '0');
      if (n > max_threads) ok = false;  // also stops the value from wrapping
    }
  }
  if (ok && n >= 1) {
    c.threads = n;
    return c;
  }
  // The value as typed, cut short and with control characters shown as '?',
  // so that the warning stays one readable line.
  std::string shown;
  for (const char* s = value; *s && shown.size() < 40; ++s)
    shown.push_back(static_cast<unsigned char>(*s) < 0x20 || *s == 0x7f ? '?' : *s);
  if (shown.size() == 40 && value[40] != '\0') shown += "...";
  c.warning = thread_variable_warning(shown.c_str(), max_threads, default_threads);
  return c;
}

unsigned cpus_available() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0) {
    const int n = CPU_COUNT(&set);
    if (n > 0) return static_cast<unsigned>(n);
  }
  const long online = sysconf(_SC_NPROCESSORS_ONLN);
  return online > 0 ? static_cast<unsigned>(online) : 1;
}

}  // namespace kelbo

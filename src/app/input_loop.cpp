#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "app/commands.hpp"
#include "app/entry.hpp"
#include "app/stdout_writes.hpp"
#include "app/stream.hpp"

namespace kelbo {

namespace {

// True when a read of fd would not wait: input has arrived, or its end, or
// an error.
bool input_ready(int fd) {
  pollfd p{fd, POLLIN, 0};
  for (;;) {
    const int r = poll(&p, 1, 0);
    if (r >= 0) return r > 0;
    if (errno != EINTR) return true;  // let read report it
  }
}

}  // namespace

void finish_output(Session& s) {
  if (s.stream) s.stream->wait_until_at_most(0);
  flush_stdout();
}

// Reads in large blocks but hands over exactly the lines that reading one byte
// at a time would give. read(2) returns whatever has arrived, so a program that
// feeds one line and waits for its answer is served at once: standard output
// is flushed before every read, and before a read that would wait every
// answer to the lines already read is written out first, however many
// threads work on them. A failed write of standard output ends the reading.
void run_input_lines(Session& s, int fd) {
  std::vector<char> line;
  std::vector<char> block(1 << 16);
  for (;;) {
    if (s.stream) {
      s.stream->send();
      if (input_ready(fd)) {
        s.stream->drain();
      } else {
        s.stream->wait_until_at_most(0);
      }
    }
    flush_stdout();
    if (stdout_failed()) return;  // nothing more can reach the reader
    const ssize_t got = read(fd, block.data(), block.size());
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;  // end of input; a read error counts as end of input
    const char* p = block.data();
    const char* end = p + got;
    while (p < end) {
      const char* nl = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
      const char* stop = nl ? nl : end;
      line.insert(line.end(), p, stop);
      if (!nl) break;
      line.push_back('\0');
      run_command(s, line.data(), true);
      line.clear();
      p = nl + 1;
    }
  }
  line.push_back('\0');
  run_command(s, line.data(), true);
}

}  // namespace kelbo

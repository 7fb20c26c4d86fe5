// Standard output, every write checked. A result that cannot be written is
// a failure: the first one is remembered (what the system said), the reader
// stops reading and the program ends with "kelbo: write error: ..." on
// standard error and status 1, as cat and the coreutils do. A closed pipe
// is not seen here: SIGPIPE ends the program first, quietly, as ever.
#pragma once
#include <cstddef>

namespace kelbo {

// fwrite to standard output; a short write is remembered.
void write_stdout(const char* s, std::size_t n);

// fflush of standard output; a failure is remembered.
void flush_stdout();

// Whether a write or flush of standard output has failed.
bool stdout_failed();

// When one has failed, the line that says why on standard error; true then.
bool report_stdout_failure();

}  // namespace kelbo

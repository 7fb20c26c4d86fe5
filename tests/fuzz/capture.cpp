/*
 * Gives a harness run its input and output in memory. Input is written whole to an anonymous file;
 * output is caught by pointing the global stdout and stderr at memory streams until finish puts
 * the saved ones back. The destructor calls finish too, so leaving the scope early also restores
 * them.
 */
#include "capture.hpp"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>

namespace fuzzref {

std::FILE* memory_file(const std::string& input) {
  const int fd = memfd_create("fuzz-input", 0);
  if (fd < 0) std::abort();
  for (std::size_t done = 0; done < input.size();) {
    const ssize_t n = write(fd, input.data() + done, input.size() - done);
    if (n <= 0) std::abort();
    done += static_cast<std::size_t>(n);
  }
  // Writing left the offset at the end, where a reader would see no input.
  lseek(fd, 0, SEEK_SET);
  std::FILE* in = fdopen(fd, "r");
  if (!in) std::abort();
  return in;
}

StreamCapture::StreamCapture() : saved_out_(stdout), saved_err_(stderr) {
  std::fflush(stdout);
  std::fflush(stderr);
  out_ = open_memstream(&out_buf_, &out_len_);
  err_ = open_memstream(&err_buf_, &err_len_);
  if (!out_ || !err_) std::abort();
  // glibc's standard streams are plain variables; the program's fputs and
  // printf read them at every call.
  stdout = out_;
  stderr = err_;
}

StreamCapture::~StreamCapture() {
  std::string out, err;
  finish(out, err);
}

void StreamCapture::finish(std::string& out, std::string& err) {
  if (done_) return;
  done_ = true;
  stdout = saved_out_;
  stderr = saved_err_;
  // Closing flushes the stream and settles its buffer pointer and length, so both are read only
  // afterwards.
  std::fclose(out_);
  std::fclose(err_);
  out.assign(out_buf_, out_len_);
  err.assign(err_buf_, err_len_);
  std::free(out_buf_);
  std::free(err_buf_);
}

}  // namespace fuzzref

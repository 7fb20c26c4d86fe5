#include "capture.hpp"

#include <cstdlib>

namespace fuzzref {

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
  std::fclose(out_);
  std::fclose(err_);
  out.assign(out_buf_, out_len_);
  err.assign(err_buf_, err_len_);
  std::free(out_buf_);
  std::free(err_buf_);
}

}  // namespace fuzzref

// The program's streams while a harness runs it in-process: standard input
// from memory, and what it writes to standard output and standard error
// caught, so the text can be compared and the fuzzer's own console stays
// quiet. Sanitizer reports bypass the C streams and still reach the terminal.
#pragma once
#include <cstdio>
#include <string>

namespace fuzzref {

// The input loop reads the descriptor beneath its stream, so the input sits
// in an in-memory file with a real descriptor, read from its start. The
// caller closes it.
std::FILE* memory_file(const std::string& input);

class StreamCapture {
 public:
  StreamCapture();  // from here on stdout and stderr go to memory
  ~StreamCapture();
  StreamCapture(const StreamCapture&) = delete;
  StreamCapture& operator=(const StreamCapture&) = delete;

  // Puts the real streams back and hands over what was written.
  void finish(std::string& out, std::string& err);

 private:
  std::FILE* saved_out_;
  std::FILE* saved_err_;
  std::FILE* out_ = nullptr;
  std::FILE* err_ = nullptr;
  char* out_buf_ = nullptr;
  char* err_buf_ = nullptr;
  std::size_t out_len_ = 0;
  std::size_t err_len_ = 0;
  bool done_ = false;
};

}  // namespace fuzzref

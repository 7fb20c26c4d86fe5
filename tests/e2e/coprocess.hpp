// kelbo as a coprocess: started on three pipes and fed one command at a time,
// its answers read as they come, the way a program that drives kelbo
// interactively uses it (write a line, wait for its answer, write the next).
#pragma once
#include <chrono>
#include <string>
#include <vector>

#include "process_runner.hpp"

namespace e2e {

class Coprocess {
 public:
  // Starts command (see spawn) with the environment changed by env.
  Coprocess(const std::vector<std::string>& command, const EnvChanges& env);
  // Kills the child if it still runs, and waits for it.
  ~Coprocess();
  Coprocess(const Coprocess&) = delete;
  Coprocess& operator=(const Coprocess&) = delete;

  // Writes all of bytes to the child's standard input, reading its output
  // meanwhile; false when the child closed its input or the time ran out.
  bool send(const std::string& bytes, std::chrono::milliseconds timeout);

  // Reads both streams until standard output holds at least out_size bytes and
  // standard error at least err_size, or the time runs out, or both streams
  // ended; true when both sizes were reached.
  bool await(std::size_t out_size, std::size_t err_size, std::chrono::milliseconds timeout);

  // Closes the child's standard input, reads both streams to their end and
  // waits for the child to end, all within timeout (then it is killed).
  ProcessResult finish(std::chrono::milliseconds timeout);

  const std::string& out() const { return out_; }
  const std::string& err() const { return err_; }

 private:
  // One poll() round over the open ends, at most wait_ms long; writes from
  // pending when the input is ready.
  void serve(int wait_ms, const std::string* pending, std::size_t* written);

  Spawned child_;
  std::string out_, err_;
  bool reaped_ = false;
};

}  // namespace e2e

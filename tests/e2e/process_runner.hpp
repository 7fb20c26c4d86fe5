// Runs a program as a child process with a given argument vector and standard
// input, and collects everything it writes on standard output and standard
// error. Input and output may hold any bytes (NULs included) and be hundreds
// of megabytes long: the pipes are served together with poll(), so a child
// that writes a lot before it reads its input never deadlocks against us.
#pragma once
#include <chrono>
#include <string>
#include <vector>

namespace e2e {

struct ProcessResult {
  std::string out;           // everything written on standard output
  std::string err;           // everything written on standard error
  bool exited = false;       // ended by exit() or by returning from main
  int exit_status = -1;      // its status when exited
  int signal = 0;            // the signal that ended it otherwise
  bool timed_out = false;    // killed by us after the time limit
  std::size_t input_taken = 0;  // bytes of input the pipe accepted

  // "exit status 0", "killed by signal 11", "timed out after the limit".
  std::string describe_end() const;
};

// Runs program with args (argv[1]...) and input on its standard input. A child
// still running after timeout is killed with SIGKILL and reported timed_out.
// A child that ends without reading all its input is fine: the rest is dropped.
ProcessResult run_process(const std::string& program, const std::vector<std::string>& args,
                          const std::string& input,
                          std::chrono::milliseconds timeout = std::chrono::seconds(60));

// run_process on the kelbo binary under test (through the build's emulator
// when it is cross-compiled).
ProcessResult run_kelbo(const std::vector<std::string>& args, const std::string& input,
                        std::chrono::milliseconds timeout = std::chrono::seconds(60));

}  // namespace e2e

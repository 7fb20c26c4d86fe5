// Runs a program as a child process with a given argument vector and standard
// input, and collects everything it writes on standard output and standard
// error. Input and output may hold any bytes (NULs included) and be hundreds
// of megabytes long: the pipes are served together with poll(), so a child
// that writes a lot before it reads its input never deadlocks against us.
#pragma once
#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <utility>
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

// Changes to the environment a child inherits, in order: a value sets the
// variable, no value removes it.
using EnvChanges = std::vector<std::pair<std::string, std::optional<std::string>>>;

// A started child as the parent holds it: the write end of its standard input
// and the read ends of its standard output and standard error, all three
// non-blocking and closed on exec.
struct Spawned {
  pid_t pid = -1;
  int to_child = -1;
  int from_out = -1;
  int from_err = -1;
};

// Starts command[0] (a path: no PATH lookup) with the arguments command[1..]
// and the inherited environment changed by env, on three fresh pipes.
Spawned spawn(const std::vector<std::string>& command, const EnvChanges& env = {});

// Reads what fd has now; closes it at end of file or on an error.
void drain(int& fd, std::string& into);

void close_fd(int& fd);

// Waits for the child to end and records how it ended in r; kills it at the
// deadline, or at once when r is already timed_out.
void reap(pid_t pid, std::chrono::steady_clock::time_point deadline, ProcessResult& r);

// Runs program with args (argv[1]...) and input on its standard input. A child
// still running after timeout is killed with SIGKILL and reported timed_out.
// A child that ends without reading all its input is fine: the rest is dropped.
ProcessResult run_process(const std::string& program, const std::vector<std::string>& args,
                          const std::string& input,
                          std::chrono::milliseconds timeout = std::chrono::seconds(60),
                          const EnvChanges& env = {});

// The command that runs the kelbo binary under test with args: the binary
// itself, or the build's emulator with its arguments and then the binary when
// it is cross-compiled.
std::vector<std::string> kelbo_command(const std::vector<std::string>& args);

// run_process on the kelbo binary under test.
ProcessResult run_kelbo(const std::vector<std::string>& args, const std::string& input,
                        std::chrono::milliseconds timeout = std::chrono::seconds(60),
                        const EnvChanges& env = {});

}  // namespace e2e

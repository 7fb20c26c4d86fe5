/*
 * Starts a child with fork and execve on three pipes, feeds it input and collects its output in
 * one poll loop, then waits for it to end. A kelbo run is first turned into a full command, then
 * takes the same path as any other program: spawn, the loop with drain, and reap. A descriptor
 * variable holds -1 once closed, and the loop runs until all three do or the time is up. The loop
 * and the final wait share one deadline, so together they keep to a single time limit.
 */
#include "process_runner.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <thread>

namespace e2e {
namespace {

using Clock = std::chrono::steady_clock;

// Close-on-exec is set at creation, so the child's spare copies vanish at exec. A child that kept
// the write end of its own input would never see end of file there.
void make_pipe(int fds[2]) {
  if (pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error(std::string("pipe2: ") + std::strerror(errno));
}

// Milliseconds for poll, from 0 to 1000: with 60 s left it gives 1000, with 300 ms left 300. The
// cap keeps the cast to int in range; the caller loops, so a short wait only means another turn.
int remaining_ms(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left <= 0 ? 0 : static_cast<int>(left > 1000 ? 1000 : left);
}

// For a death by signal, exited stays false and exit_status keeps its -1.
void record_end(int status, ProcessResult& r) {
  if (WIFEXITED(status)) {
    r.exited = true;
    r.exit_status = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    r.signal = WTERMSIG(status);
  }
}

// The inherited environment with the changes applied, as "NAME=value" texts.
std::vector<std::string> changed_environment(const EnvChanges& changes) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) env.emplace_back(*e);
  for (const auto& [name, value] : changes) {
    const std::string prefix = name + "=";
    // The "=" in the prefix keeps a change to HOME from removing HOMEX. Old entries go before the
    // new one is added, so of two changes to one name the later wins.
    std::erase_if(env, [&prefix](const std::string& s) { return s.compare(0, prefix.size(), prefix) == 0; });
    if (value) env.push_back(prefix + *value);
  }
  return env;
}

}  // namespace

// The -1 makes a second call harmless and takes the descriptor out of the poll loop.
void close_fd(int& fd) {
  if (fd >= 0) close(fd);
  fd = -1;
}

void drain(int& fd, std::string& into) {
  char buf[1 << 16];
  for (;;) {
    const ssize_t got = read(fd, buf, sizeof buf);
    if (got > 0) {
      into.append(buf, static_cast<std::size_t>(got));
      // A short read means the pipe is most likely empty. Whatever comes later, end of file
      // included, makes poll report the descriptor again.
      if (static_cast<std::size_t>(got) < sizeof buf) return;
      continue;
    }
    if (got < 0 && errno == EINTR) continue;
    if (got < 0 && errno == EAGAIN) return;
    close_fd(fd);  // end of file, or an error we cannot recover from
    return;
  }
}

Spawned spawn(const std::vector<std::string>& command, const EnvChanges& env) {
  // A child that exits without reading its input must not kill us by SIGPIPE.
  static const bool sigpipe_ignored = [] {
    // With the signal ignored, such a write fails with EPIPE instead, which run_process answers by
    // closing the pipe.
    signal(SIGPIPE, SIG_IGN);
    return true;
  }();
  (void)sigpipe_ignored;

  // argv and envp point into these strings, which must stay unchanged until execve. Both are built
  // before the fork, because allocating memory is not async-signal-safe.
  std::vector<std::string> storage = command;
  std::vector<char*> argv;
  for (std::string& s : storage) argv.push_back(s.data());
  argv.push_back(nullptr);
  std::vector<std::string> env_storage = changed_environment(env);
  std::vector<char*> envp;
  for (std::string& s : env_storage) envp.push_back(s.data());
  envp.push_back(nullptr);

  int in[2], out[2], err[2];
  make_pipe(in);
  make_pipe(out);
  make_pipe(err);

  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error(std::string("fork: ") + std::strerror(errno));
  if (pid == 0) {
    // Only async-signal-safe calls between fork and exec. dup2 clears
    // close-on-exec on the copies; every other descriptor closes at exec.
    if (dup2(in[0], 0) < 0 || dup2(out[1], 1) < 0 || dup2(err[1], 2) < 0) _exit(126);
    execve(argv[0], argv.data(), envp.data());
    // Reached only when execve fails. The parent gets no exception, just a child with exit status
    // 127.
    _exit(127);
  }
  // The parent must drop its copies of the child's ends: while it held out[1] or err[1] itself,
  // reading would never reach end of file.
  close(in[0]);
  close(out[1]);
  close(err[1]);
  Spawned s{pid, in[1], out[0], err[0]};
  // poll promises room for some bytes, not for a whole chunk. A blocking write could stall here
  // while the child stalls on its full output pipe. The child's own ends stay blocking.
  fcntl(s.to_child, F_SETFL, O_NONBLOCK);
  fcntl(s.from_out, F_SETFL, O_NONBLOCK);
  fcntl(s.from_err, F_SETFL, O_NONBLOCK);
  return s;
}

std::string ProcessResult::describe_end() const {
  // Tested first, because a child killed at the limit normally has a signal recorded too.
  if (timed_out) return "timed out after the limit and was killed";
  if (exited) return "exit status " + std::to_string(exit_status);
  return "killed by signal " + std::to_string(signal) + " (" + strsignal(signal) + ")";
}

ProcessResult run_process(const std::string& program, const std::vector<std::string>& args,
                          const std::string& input, std::chrono::milliseconds timeout, const EnvChanges& env) {
  std::vector<std::string> command{program};
  command.insert(command.end(), args.begin(), args.end());
  const Spawned child = spawn(command, env);
  const pid_t pid = child.pid;
  int to_child = child.to_child, from_out = child.from_out, from_err = child.from_err;

  ProcessResult r;
  const Clock::time_point deadline = Clock::now() + timeout;
  std::size_t written = 0;
  // The loop closes the input only after a write that took bytes, so with nothing to write it must
  // be closed here for the child to see end of file.
  if (input.empty()) close_fd(to_child);

  while (from_out >= 0 || from_err >= 0 || to_child >= 0) {
    if (Clock::now() >= deadline) {
      r.timed_out = true;
      break;
    }
    pollfd fds[3];
    int n = 0;
    if (to_child >= 0) fds[n++] = {to_child, POLLOUT, 0};
    if (from_out >= 0) fds[n++] = {from_out, POLLIN, 0};
    if (from_err >= 0) fds[n++] = {from_err, POLLIN, 0};
    const int ready = poll(fds, static_cast<nfds_t>(n), remaining_ms(deadline));
    if (ready < 0 && errno != EINTR) throw std::runtime_error(std::string("poll: ") + std::strerror(errno));
    if (ready <= 0) continue;
    for (int i = 0; i < n; ++i) {
      // POLLHUP arrives without being asked for and counts here too: drain then reads the rest, or
      // finds end of file and closes.
      if (!fds[i].revents) continue;
      if (fds[i].fd == to_child) {
        if (fds[i].revents & (POLLERR | POLLHUP)) {
          close_fd(to_child);  // the child closed its input: it reads no more
          continue;
        }
        // At most 65536 bytes a turn, so output is served between writes. The pipe may take fewer,
        // and written advances only by what it took.
        const std::size_t chunk = std::min<std::size_t>(input.size() - written, 1 << 16);
        const ssize_t put = write(to_child, input.data() + written, chunk);
        if (put > 0) {
          written += static_cast<std::size_t>(put);
          if (written == input.size()) close_fd(to_child);
        } else if (put < 0 && errno != EAGAIN && errno != EINTR) {
          close_fd(to_child);  // EPIPE: the child is gone or closed its input
        }
      } else if (fds[i].fd == from_out) {
        drain(from_out, r.out);
      } else {
        drain(from_err, r.err);
      }
    }
  }
  r.input_taken = written;
  // After a timeout some of these may still be open; otherwise the calls do nothing.
  close_fd(to_child);
  close_fd(from_out);
  close_fd(from_err);

  // Both output pipes are closed; the child normally ends at once.
  reap(pid, deadline, r);
  return r;
}

// A child may close its outputs and run on, so this polls with WNOHANG every millisecond instead
// of blocking past the deadline. After SIGKILL the loop goes on until waitpid has collected the
// child.
void reap(pid_t pid, std::chrono::steady_clock::time_point deadline, ProcessResult& r) {
  if (r.timed_out) kill(pid, SIGKILL);
  int status = 0;
  for (;;) {
    const pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid) break;
    if (done < 0) {
      if (errno == EINTR) continue;
      throw std::runtime_error(std::string("waitpid: ") + std::strerror(errno));
    }
    if (!r.timed_out && Clock::now() >= deadline) {
      r.timed_out = true;
      kill(pid, SIGKILL);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  record_end(status, r);
}

std::vector<std::string> kelbo_command(const std::vector<std::string>& args) {
  // KELBO_EMULATOR is the emulator's path and arguments, separated by blanks
  // (empty natively).
  std::vector<std::string> command;
  const std::string emulator = KELBO_EMULATOR;
  // Runs of blanks give no empty arguments: "a  b" pushes "a", skips the empty piece at 2, and
  // pushes "b". The min turns npos at the last word into the text's length.
  for (std::size_t at = 0; at < emulator.size();) {
    const std::size_t end = std::min(emulator.find(' ', at), emulator.size());
    if (end > at) command.push_back(emulator.substr(at, end - at));
    at = end + 1;
  }
  command.push_back(KELBO_BINARY);
  command.insert(command.end(), args.begin(), args.end());
  return command;
}

ProcessResult run_kelbo(const std::vector<std::string>& args, const std::string& input,
                        std::chrono::milliseconds timeout, const EnvChanges& env) {
  const std::vector<std::string> command = kelbo_command(args);
  return run_process(command[0], {command.begin() + 1, command.end()}, input, timeout, env);
}

}  // namespace e2e

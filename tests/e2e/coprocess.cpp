/*
 * Talks to a child over three pipes from one thread. Sending, awaiting and finishing each repeat a
 * single poll round until their goal or deadline, and each round also collects whatever output is
 * ready, so a child blocked on a full output pipe cannot stall the parent's writing. Negative
 * descriptors mark closed ends and let the loops stop early. Finishing reaps the child, after
 * which the destructor only has descriptors to close.
 */
#include "coprocess.hpp"

#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace e2e {
namespace {

using Clock = std::chrono::steady_clock;

int until_ms(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  // A negative wait would make poll block forever, hence the 0; the cap of 100 makes callers
  // recheck their deadline, so 20 s left still gives 100 ms.
  return static_cast<int>(std::clamp<long long>(left, 0, 100));
}

}  // namespace

Coprocess::Coprocess(const std::vector<std::string>& command, const EnvChanges& env) : child_(spawn(command, env)) {}

Coprocess::~Coprocess() {
  close_fd(child_.to_child);
  close_fd(child_.from_out);
  close_fd(child_.from_err);
  if (!reaped_) {
    ProcessResult r;
    r.timed_out = true;  // kill at once
    reap(child_.pid, Clock::now(), r);
  }
}

void Coprocess::serve(int wait_ms, const std::string* pending, std::size_t* written) {
  pollfd fds[3];
  int n = 0;
  // Polled only with something to write: an idle writable pipe would end each poll at once.
  if (pending && child_.to_child >= 0) fds[n++] = {child_.to_child, POLLOUT, 0};
  if (child_.from_out >= 0) fds[n++] = {child_.from_out, POLLIN, 0};
  if (child_.from_err >= 0) fds[n++] = {child_.from_err, POLLIN, 0};
  if (n == 0) return;
  if (poll(fds, static_cast<nfds_t>(n), wait_ms) <= 0) return;
  for (int i = 0; i < n; ++i) {
    if (!fds[i].revents) continue;
    if (fds[i].fd == child_.to_child) {
      if (fds[i].revents & (POLLERR | POLLHUP)) {
        close_fd(child_.to_child);
        continue;
      }
      const ssize_t put = write(child_.to_child, pending->data() + *written, pending->size() - *written);
      if (put > 0) *written += static_cast<std::size_t>(put);
      else if (put < 0 && errno != EAGAIN && errno != EINTR) close_fd(child_.to_child);
    } else if (fds[i].fd == child_.from_out) {
      drain(child_.from_out, out_);
    } else {
      drain(child_.from_err, err_);
    }
  }
}

bool Coprocess::send(const std::string& bytes, std::chrono::milliseconds timeout) {
  const Clock::time_point deadline = Clock::now() + timeout;
  std::size_t written = 0;
  while (written < bytes.size()) {
    if (child_.to_child < 0 || Clock::now() >= deadline) return false;
    serve(until_ms(deadline), &bytes, &written);
  }
  return true;
}

bool Coprocess::await(std::size_t out_size, std::size_t err_size, std::chrono::milliseconds timeout) {
  const Clock::time_point deadline = Clock::now() + timeout;
  for (;;) {
    // Sizes are totals since the start, not per answer, and are tested before end of stream so
    // that final output counts.
    if (out_.size() >= out_size && err_.size() >= err_size) return true;
    if ((child_.from_out < 0 && child_.from_err < 0) || Clock::now() >= deadline) return false;
    serve(until_ms(deadline), nullptr, nullptr);
  }
}

ProcessResult Coprocess::finish(std::chrono::milliseconds timeout) {
  const Clock::time_point deadline = Clock::now() + timeout;
  close_fd(child_.to_child);
  ProcessResult r;
  while (child_.from_out >= 0 || child_.from_err >= 0) {
    if (Clock::now() >= deadline) {
      r.timed_out = true;
      break;
    }
    serve(until_ms(deadline), nullptr, nullptr);
  }
  close_fd(child_.from_out);
  close_fd(child_.from_err);
  // Comes after draining, since a child blocked on a full pipe could not exit.
  reap(child_.pid, deadline, r);
  reaped_ = true;
  r.out = out_;
  r.err = err_;
  return r;
}

}  // namespace e2e

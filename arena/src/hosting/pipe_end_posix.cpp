// PipeEnd on Linux: file descriptors, read and write.
#include "hosting/pipe_end.h"

#include <poll.h>
#include <pthread.h>
#include <unistd.h>
#include <cerrno>
#include <csignal>
#include <ctime>

namespace arena::platform {

namespace {
int fd_of(PipeEnd::Native native) { return static_cast<int>(native); }

// Waits for the descriptor to be ready for `events`; false on an error or at
// `wait_ms` 0 (the deadline has passed).
bool ready(int fd, short events, int wait_ms, bool& timed_out) {
  for (;;) {
    pollfd watched{fd, events, 0};
    const int n = ::poll(&watched, 1, wait_ms);
    if (n > 0) return true;
    if (n == 0) {
      timed_out = true;
      return false;
    }
    if (errno != EINTR) return false;
  }
}
}  // namespace

// The arena's ends are non-blocking: a read that would wait polls first. The
// seat helper's ends block, with no deadline, as before.
std::size_t PipeEnd::read_some(void* data, std::size_t size) {
  for (;;) {
    const ssize_t got = ::read(fd_of(native_), data, size);
    if (got > 0) return static_cast<std::size_t>(got);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && ready(fd_of(native_), POLLIN, wait_ms(), timed_out_)) {
      continue;
    }
    return 0;
  }
}

// A write to a pipe whose reader died raises SIGPIPE, which would end the
// arena; the signal is held back on this thread and swallowed instead.
bool PipeEnd::write_all(const void* data, std::size_t size) {
  sigset_t pipe_signal;
  sigset_t previous;
  sigemptyset(&pipe_signal);
  sigaddset(&pipe_signal, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipe_signal, &previous);
  const auto* at = static_cast<const char*>(data);
  bool broken = false;
  while (size > 0) {
    const ssize_t put = ::write(fd_of(native_), at, size);
    if (put < 0 && errno == EINTR) continue;
    if (put < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && ready(fd_of(native_), POLLOUT, wait_ms(), timed_out_)) {
      continue;
    }
    if (put <= 0) {
      broken = true;
      break;
    }
    at += put;
    size -= static_cast<std::size_t>(put);
  }
  if (broken && errno == EPIPE) {
    const timespec no_wait{};
    sigtimedwait(&pipe_signal, nullptr, &no_wait);
  }
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  return !broken;
}

void PipeEnd::close() {
  if (native_ != kClosed) ::close(fd_of(native_));
  native_ = kClosed;
}

}  // namespace arena::platform

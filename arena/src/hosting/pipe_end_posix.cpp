// PipeEnd on Linux: file descriptors, read and write.
#include "hosting/pipe_end.h"

#include <cerrno>
#include <csignal>
#include <ctime>
#include <pthread.h>
#include <unistd.h>

namespace arena::platform {

namespace {
int fd_of(PipeEnd::Native native) { return static_cast<int>(native); }
}  // namespace

std::size_t PipeEnd::read_some(void* data, std::size_t size) {
  for (;;) {
    const ssize_t got = ::read(fd_of(native_), data, size);
    if (got < 0 && errno == EINTR) continue;
    return got > 0 ? static_cast<std::size_t>(got) : 0;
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

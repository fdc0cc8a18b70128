/*
 * Reads and writes one pipe end through its native handle, with a Windows branch built on ReadFile
 * and WriteFile and a POSIX branch built on read and write. read_exact and write_all loop over
 * partial transfers until the whole buffer is moved, and stop with false on the first failure.
 * close releases the handle and stores kClosed, so a second close does nothing. from_text turns
 * the decimal number passed on a command line back into a PipeEnd.
 */
#include "core/pipe_end.h"

#include <cerrno>
#include <charconv>
#include <limits>

#ifdef _WIN32
#include <windows.h>
#else
#include <csignal>
#include <ctime>
#include <pthread.h>
#include <unistd.h>
#endif

namespace arena::platform {

// Returns false as soon as read_some yields 0, whether at end of file or on an error, and leaves
// the bytes already read in data; a size of 0 returns true without reading.
bool PipeEnd::read_exact(void* data, std::size_t size) {
  auto* at = static_cast<char*>(data);
  while (size > 0) {
    const std::size_t got = read_some(at, size);
    if (got == 0) return false;
    at += got;
    size -= got;
  }
  return true;
}

std::optional<PipeEnd> PipeEnd::from_text(const std::string& text) {
  std::uintmax_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text must be digits. "12x" stops from_chars at 'x', and empty text sets an error, so
  // both give nullopt, as does any number above Native's maximum.
  if (error != std::errc() || end != text.data() + text.size() ||
      value > static_cast<std::uintmax_t>(std::numeric_limits<Native>::max())) {
    return std::nullopt;
  }
  return PipeEnd(static_cast<Native>(value));
}

#ifdef _WIN32

namespace {
HANDLE handle_of(PipeEnd::Native native) { return reinterpret_cast<HANDLE>(native); }
// ReadFile and WriteFile take a DWORD count.
constexpr std::size_t kMaxChunk = 1u << 30;
}  // namespace

std::size_t PipeEnd::read_some(void* data, std::size_t size) {
  DWORD got = 0;
  // Caps each request at 2^30 bytes so the cast to DWORD cannot truncate; a 3 GiB request reads at
  // most 1 GiB, and read_exact loops for the rest.
  const DWORD want = static_cast<DWORD>(size < kMaxChunk ? size : kMaxChunk);
  if (!ReadFile(handle_of(native_), data, want, &got, nullptr)) return 0;
  return got;
}

bool PipeEnd::write_all(const void* data, std::size_t size) {
  const auto* at = static_cast<const char*>(data);
  while (size > 0) {
    DWORD put = 0;
    const DWORD want = static_cast<DWORD>(size < kMaxChunk ? size : kMaxChunk);
    if (!WriteFile(handle_of(native_), at, want, &put, nullptr)) return false;
    at += put;
    size -= put;
  }
  return true;
}

void PipeEnd::close() {
  if (native_ != kClosed) CloseHandle(handle_of(native_));
  native_ = kClosed;
}

#else

namespace {
int fd_of(PipeEnd::Native native) { return static_cast<int>(native); }
}  // namespace

std::size_t PipeEnd::read_some(void* data, std::size_t size) {
  for (;;) {
    const ssize_t got = ::read(fd_of(native_), data, size);
    // Retries only on EINTR. Any other error and end of file both come back as 0.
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

#endif

}  // namespace arena::platform

// SharedChannel on Linux: a memfd mapped by both processes, futexes on its
// counters. The seat's end uses only mmap, futex, read and clock calls.
#include "hosting/shared_channel_region.h"

#include <fcntl.h>
#include <linux/futex.h>
#include <poll.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <ctime>

#include "rules/errors.h"

namespace arena::platform {
namespace {

constexpr std::size_t kPageBytes = 4096;
constexpr std::size_t kRegionBytes = (sizeof(SharedChannel::Region) + kPageBytes - 1) / kPageBytes * kPageBytes;

// How often a wait looks whether the other side is still there: the arena
// sees a dead child this soon, a seat a dead arena (were it not killed with
// it) this soon.
constexpr std::chrono::milliseconds kArenaLooksEvery{10};
constexpr std::chrono::milliseconds kSeatLooksEvery{50};

void* map_region(int fd) { return mmap(nullptr, kRegionBytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0); }

long futex(std::atomic<std::uint32_t>& word, int op, std::uint32_t value, const timespec* timeout) {
  return syscall(SYS_futex, reinterpret_cast<std::uint32_t*>(&word), op, value, timeout, nullptr, 0);
}

}  // namespace

SharedChannel SharedChannel::create() {
  const int fd = static_cast<int>(syscall(SYS_memfd_create, "arena-seat", MFD_CLOEXEC));
  if (fd < 0) throw SetupError(std::string("cannot make the seat's shared memory: ") + std::strerror(errno));
  void* mapped = MAP_FAILED;
  if (ftruncate(fd, static_cast<off_t>(kRegionBytes)) == 0) mapped = map_region(fd);
  if (mapped == MAP_FAILED) {
    const int error = errno;
    close(fd);
    throw SetupError(std::string("cannot map the seat's shared memory: ") + std::strerror(error));
  }
  return SharedChannel(Side::kArena, fd, static_cast<Region*>(mapped));
}

std::optional<SharedChannel> SharedChannel::adopt(PipeEnd::Native region) {
  const int fd = static_cast<int>(region);
  struct stat info {};
  if (fstat(fd, &info) != 0 || static_cast<std::size_t>(info.st_size) < kRegionBytes) return std::nullopt;
  void* mapped = map_region(fd);
  if (mapped == MAP_FAILED) return std::nullopt;
  SharedChannel channel(Side::kSeat, region, static_cast<Region*>(mapped));
  // The arena may have written before the seat mapped the region.
  channel.seen_ = 0;
  return channel;
}

std::optional<SharedChannel> SharedChannel::open(const std::string& text) {
  int fd = -1;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), fd);
  if (error != std::errc() || end != text.data() + text.size() || fd < 0) return std::nullopt;
  return adopt(fd);
}

// The seat server hands the region to the seat with its other descriptors.
std::string SharedChannel::share_with(PipeEnd::Native) const { return {}; }

void SharedChannel::release() {
  if (mapped_ != nullptr) munmap(mapped_, kRegionBytes);
  if (region_ != PipeEnd::kClosed) close(static_cast<int>(region_));
  mapped_ = nullptr;
  region_ = PipeEnd::kClosed;
}

void SharedChannel::wake(std::atomic<std::uint32_t>& counter) const { futex(counter, FUTEX_WAKE, 1, nullptr); }

// The arena looks without reading: a child's pipe gets data only when the
// child declares a forfeit (then ends), which the arena reads afterwards.
// The seat reads its non-blocking end: nothing there while the arena holds
// the other end, the end of the file once it is gone.
bool SharedChannel::peer_gone(PipeEnd::Native peer) const {
  if (side_ == Side::kArena) {
    pollfd look{static_cast<int>(peer), POLLIN, 0};
    return poll(&look, 1, 0) != 0;
  }
  char byte = 0;
  for (;;) {
    const ssize_t got = ::read(static_cast<int>(peer), &byte, 1);
    if (got < 0 && errno == EINTR) continue;
    return !(got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK));
  }
}

SharedChannel::Received SharedChannel::receive(protocol::Message& message, Clock::time_point deadline,
                                               PipeEnd::Native peer) {
  std::atomic<std::uint32_t>& counter = incoming();
  const Clock::duration look_every =
      side_ == Side::kArena ? Clock::duration(kArenaLooksEvery) : Clock::duration(kSeatLooksEvery);
  bool slept_through = false;
  for (;;) {
    const std::uint32_t now = counter.load(std::memory_order_acquire);
    if (now != seen_) {
      seen_ = now;
      return copy_out(message);
    }
    if (slept_through && peer_gone(peer)) return Received::kPeerGone;
    const Clock::time_point at = Clock::now();
    if (at >= deadline) return Received::kTimedOut;
    const auto slice = std::chrono::duration_cast<std::chrono::nanoseconds>(std::min(deadline - at, look_every));
    const timespec timeout{static_cast<time_t>(slice.count() / 1000000000),
                           static_cast<long>(slice.count() % 1000000000)};
    slept_through = futex(counter, FUTEX_WAIT, now, &timeout) != 0 && errno == ETIMEDOUT;
  }
}

bool make_nonblocking(const PipeEnd& end) {
  const int fd = static_cast<int>(end.native());
  const int flags = fcntl(fd, F_GETFL);
  return flags >= 0 && fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0;
}

}  // namespace arena::platform

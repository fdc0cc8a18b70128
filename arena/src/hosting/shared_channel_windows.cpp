// SharedChannel on Windows: an unnamed file mapping and two auto-reset
// events, duplicated into the child's process once it exists.
#include "hosting/shared_channel_region.h"

#include <charconv>

#include <windows.h>

#include "hosting/platform_windows.h"
#include "rules/errors.h"

namespace arena::platform {
namespace {

// Handles travel in PipeEnd::Native and are cast back only here, so each handle stored in the
// channel round-trips unchanged through these two casts.
HANDLE handle_of(PipeEnd::Native native) { return reinterpret_cast<HANDLE>(native); }
PipeEnd::Native native_of(HANDLE handle) { return reinterpret_cast<PipeEnd::Native>(handle); }

// The mapping and every view of it span exactly one Region, with no rounding up, so both processes
// see the same counters and frame at the same offsets.
constexpr DWORD kRegionBytes = static_cast<DWORD>(sizeof(SharedChannel::Region));
// How often a seat looks whether the arena is still there (the job object
// ends it with the arena anyway).
constexpr DWORD kSeatLooksEveryMs = 50;

// MapViewOfFile gives null on failure, which create and open both check for.
SharedChannel::Region* map_region(HANDLE mapping) {
  return static_cast<SharedChannel::Region*>(MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, kRegionBytes));
}

// The returned handle value is valid only inside `process`, not in this one; null on failure,
// which share_with turns into an empty string.
HANDLE copy_into(HANDLE process, PipeEnd::Native handle) {
  HANDLE copy = nullptr;
  if (!DuplicateHandle(GetCurrentProcess(), handle_of(handle), process, &copy, 0, FALSE, DUPLICATE_SAME_ACCESS)) {
    return nullptr;
  }
  return copy;
}

// Rounds up, so 0.3 ms left waits 1 ms instead of 0, which receive would take as timed out;
// anything at or past INFINITE is clamped to INFINITE - 1, because INFINITE would wait forever.
DWORD milliseconds_until(SharedChannel::Clock::time_point deadline) {
  const auto left = deadline - SharedChannel::Clock::now();
  if (left <= SharedChannel::Clock::duration::zero()) return 0;
  const auto ms = std::chrono::ceil<std::chrono::milliseconds>(left).count();
  return ms >= static_cast<long long>(INFINITE) ? INFINITE - 1 : static_cast<DWORD>(ms);
}

}  // namespace

// Both events are auto-reset and start unsignalled: a SetEvent stays pending until one wait
// consumes it, so a wake sent before the peer starts waiting is not lost.
SharedChannel SharedChannel::create() {
  const HANDLE mapping = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, kRegionBytes, nullptr);
  if (mapping == nullptr) {
    throw SetupError("cannot make the seat's shared memory: " + windows_error_text(GetLastError()));
  }
  Region* mapped = map_region(mapping);
  const HANDLE wake_seat = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  const HANDLE wake_arena = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  // The error is read before cleaning up, because UnmapViewOfFile and CloseHandle can overwrite
  // GetLastError.
  if (mapped == nullptr || wake_seat == nullptr || wake_arena == nullptr) {
    const DWORD error = GetLastError();
    if (mapped != nullptr) UnmapViewOfFile(mapped);
    for (HANDLE h : {mapping, wake_seat, wake_arena}) {
      if (h != nullptr) CloseHandle(h);
    }
    throw SetupError("cannot map the seat's shared memory: " + windows_error_text(error));
  }
  SharedChannel channel(Side::kArena, native_of(mapping), mapped);
  channel.wake_seat_ = native_of(wake_seat);
  channel.wake_arena_ = native_of(wake_arena);
  return channel;
}

// A child attaches through open, with the text share_with made, so adopting a bare handle always
// fails here.
std::optional<SharedChannel> SharedChannel::adopt(PipeEnd::Native) { return std::nullopt; }

// "<mapping> <wake the seat> <wake the arena>", handle values in the child.
std::string SharedChannel::share_with(PipeEnd::Native child_process) const {
  // Each of the three handles is duplicated into the child in the fixed order mapping, wake-seat,
  // wake-arena; if any duplication fails, the result is the empty string.
  const HANDLE process = handle_of(child_process);
  std::string text;
  for (const PipeEnd::Native h : {region_, wake_seat_, wake_arena_}) {
    const HANDLE copy = copy_into(process, h);
    if (copy == nullptr) return {};
    if (!text.empty()) text += ' ';
    text += std::to_string(reinterpret_cast<std::uintptr_t>(copy));
  }
  return text;
}

std::optional<SharedChannel> SharedChannel::open(const std::string& text) {
  // Accepts exactly three unsigned decimals joined by single spaces: "12 16 20" gives mapping 12,
  // wake-seat 16 and wake-arena 20, while a leading space, a double space or trailing text gives
  // nullopt.
  std::uintptr_t values[3] = {};
  const char* at = text.data();
  const char* const end = text.data() + text.size();
  for (int i = 0; i < 3; ++i) {
    if (i > 0) {
      if (at == end || *at != ' ') return std::nullopt;
      ++at;
    }
    const auto [next, error] = std::from_chars(at, end, values[i]);
    if (error != std::errc()) return std::nullopt;
    at = next;
  }
  if (at != end) return std::nullopt;
  // Only the mapping is checked, by mapping it; the two event values are taken as given.
  const HANDLE mapping = reinterpret_cast<HANDLE>(values[0]);
  Region* mapped = map_region(mapping);
  if (mapped == nullptr) return std::nullopt;
  SharedChannel channel(Side::kSeat, native_of(mapping), mapped);
  channel.wake_seat_ = static_cast<PipeEnd::Native>(values[1]);
  channel.wake_arena_ = static_cast<PipeEnd::Native>(values[2]);
  return channel;
}

// Every field is reset to closed afterwards, so a second call does nothing.
void SharedChannel::release() {
  if (mapped_ != nullptr) UnmapViewOfFile(mapped_);
  for (PipeEnd::Native h : {region_, wake_seat_, wake_arena_}) {
    if (h != PipeEnd::kClosed) CloseHandle(handle_of(h));
  }
  mapped_ = nullptr;
  region_ = wake_seat_ = wake_arena_ = PipeEnd::kClosed;
}

// The event is chosen by the counter's address: to_seat signals the seat, and any other counter
// signals the arena.
void SharedChannel::wake(std::atomic<std::uint32_t>& counter) const {
  SetEvent(handle_of(&counter == &mapped_->to_seat ? wake_seat_ : wake_arena_));
}

// The seat's pipe from the arena: broken once the arena is gone.
bool SharedChannel::peer_gone(PipeEnd::Native peer) const {
  // PeekNamedPipe fails once the pipe is broken; any failure counts as gone.
  DWORD waiting = 0;
  return !PeekNamedPipe(handle_of(peer), nullptr, 0, nullptr, &waiting, nullptr);
}

SharedChannel::Received SharedChannel::receive(protocol::Message& message, Clock::time_point deadline,
                                               PipeEnd::Native peer) {
  std::atomic<std::uint32_t>& counter = incoming();
  const HANDLE woken = handle_of(side_ == Side::kArena ? wake_arena_ : wake_seat_);
  for (;;) {
    // The counter decides, not the event: a wake whose message was already taken just loops, and a
    // message counted before the wait is returned without sleeping.
    const std::uint32_t now = counter.load(std::memory_order_acquire);
    if (now != seen_) {
      seen_ = now;
      return copy_out(message);
    }
    const DWORD left = milliseconds_until(deadline);
    if (left == 0) return Received::kTimedOut;
    if (side_ == Side::kArena) {
      // The child's process handle is signalled when it ends.
      const HANDLE both[2] = {woken, handle_of(peer)};
      // The arena sleeps the whole remaining time on its event and the child's process handle
      // together, with no periodic look.
      const DWORD got = WaitForMultipleObjects(2, both, FALSE, left);
      if (got == WAIT_OBJECT_0 + 1) {
        // A child that wrote a message and then ended still has that message delivered before
        // kPeerGone.
        if (counter.load(std::memory_order_acquire) != seen_) continue;
        return Received::kPeerGone;
      }
      // WAIT_FAILED and any other result count as the child being gone.
      if (got != WAIT_OBJECT_0 && got != WAIT_TIMEOUT) return Received::kPeerGone;
    } else {
      // The seat sleeps in slices of at most 50 ms (120 ms left: 50, 50, 20) and checks the pipe
      // only after a slice that timed out.
      const DWORD got = WaitForSingleObject(woken, left < kSeatLooksEveryMs ? left : kSeatLooksEveryMs);
      if (got == WAIT_TIMEOUT && peer_gone(peer)) return Received::kPeerGone;
      if (got != WAIT_OBJECT_0 && got != WAIT_TIMEOUT) return Received::kPeerGone;
    }
  }
}

// No change is needed here, so it always reports success.
bool make_nonblocking(const PipeEnd&) { return true; }

}  // namespace arena::platform

// The calls and actions between the arena and a library seat's child process,
// through memory both processes map instead of pipe messages: one frame (the
// same 32-bit words as seat_protocol's, kind and count first) and one counter
// per direction. A sender writes the frame and bumps its counter; the other
// side sleeps on that counter (a futex on Linux, an auto-reset event on
// Windows), so a message costs no copy through the kernel and, on Linux, two
// system calls that a strict seccomp allow-list keeps (futex, and read on a
// held descriptor to see whether the peer is gone).
//
// The two processes take turns, so one frame serves both directions. The
// child may write anything there: the arena copies a frame out, checks its
// count against the capacity, and reads it only from its copy.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "hosting/pipe_end.h"
#include "hosting/seat_protocol.h"

namespace arena::platform {

class SharedChannel {
 public:
  using Clock = std::chrono::steady_clock;
  enum class Side : std::uint8_t { kArena, kSeat };
  enum class Received : std::uint8_t { kMessage, kPeerGone, kTimedOut, kBroken };

  // Payload words a frame can hold: a snapshot of the largest board (63 x 63
  // cells, four answers each) and its players fits many times over.
  static constexpr std::size_t kCapacityWords = std::size_t{1} << 16;
  // The shared memory's layout (shared_channel_region.h).
  struct Region;

  // The arena's end: a fresh region. Throws SetupError.
  static SharedChannel create();
  // The seat's end, from what the arena handed it (Linux: the region's
  // descriptor; Windows: the text share_with() made). Nothing on failure.
  static std::optional<SharedChannel> adopt(PipeEnd::Native region);
  static std::optional<SharedChannel> open(const std::string& text);

  SharedChannel(SharedChannel&& other) noexcept;
  SharedChannel& operator=(SharedChannel&& other) noexcept;
  SharedChannel(const SharedChannel&) = delete;
  SharedChannel& operator=(const SharedChannel&) = delete;
  ~SharedChannel();

  // Linux: the region's descriptor, to pass to the child. Windows: the
  // region and both events duplicated into `child_process`, as the text
  // open() takes there.
  PipeEnd::Native region() const { return region_; }
  std::string share_with(PipeEnd::Native child_process) const;

  // Copies the message into the frame and wakes the other side; false when
  // it does not fit.
  bool send(protocol::Message& message);
  // The frame itself (kind, count, then kCapacityWords of payload), for a
  // message written in place; post() sends it. The other side may write
  // there too: whoever reads it copies first and checks what it copied.
  std::span<std::int32_t> frame() const;
  void post();
  // Waits for the other side's next message, at most until `deadline`, and
  // copies it out. `peer` tells when the other side is gone: on Linux a
  // non-blocking pipe end whose far end the other side holds; on Windows the
  // child's process handle (arena) or such a pipe end (seat).
  Received receive(protocol::Message& message, Clock::time_point deadline, PipeEnd::Native peer);

 private:
  SharedChannel(Side side, PipeEnd::Native region, Region* mapped);
  void release();
  std::atomic<std::uint32_t>& incoming() const;
  Received copy_out(protocol::Message& message) const;
  void wake(std::atomic<std::uint32_t>& counter) const;
  // True when the other side is gone.
  bool peer_gone(PipeEnd::Native peer) const;

  Side side_ = Side::kArena;
  PipeEnd::Native region_ = PipeEnd::kClosed;
  Region* mapped_ = nullptr;
  std::uint32_t seen_ = 0;                        // the other side's counter as last read
  PipeEnd::Native wake_seat_ = PipeEnd::kClosed;  // Windows: events
  PipeEnd::Native wake_arena_ = PipeEnd::kClosed;
};

// Makes a pipe end's reads return at once when nothing is there (Linux), so
// the seat can probe its pipe from the arena for the end of the file.
bool make_nonblocking(const PipeEnd& end);

}  // namespace arena::platform

// What both platforms share: the region's layout and the frame copies.
#include "hosting/shared_channel_region.h"

#include <cstring>
#include <utility>

namespace arena::platform {

SharedChannel::SharedChannel(Side side, PipeEnd::Native region, Region* mapped)
    : side_(side), region_(region), mapped_(mapped) {}

// Moving leaves the source with closed handles and no mapping, so only one object holds the
// region, its mapping and the events.
SharedChannel::SharedChannel(SharedChannel&& other) noexcept
    : side_(other.side_),
      region_(std::exchange(other.region_, PipeEnd::kClosed)),
      mapped_(std::exchange(other.mapped_, nullptr)),
      seen_(other.seen_),
      wake_seat_(std::exchange(other.wake_seat_, PipeEnd::kClosed)),
      wake_arena_(std::exchange(other.wake_arena_, PipeEnd::kClosed)) {}

SharedChannel& SharedChannel::operator=(SharedChannel&& other) noexcept {
  if (this != &other) {
    // Releases this object's own region first, so assigning over a live channel does not leave it
    // held.
    release();
    side_ = other.side_;
    region_ = std::exchange(other.region_, PipeEnd::kClosed);
    mapped_ = std::exchange(other.mapped_, nullptr);
    seen_ = other.seen_;
    wake_seat_ = std::exchange(other.wake_seat_, PipeEnd::kClosed);
    wake_arena_ = std::exchange(other.wake_arena_, PipeEnd::kClosed);
  }
  return *this;
}

SharedChannel::~SharedChannel() { release(); }

bool SharedChannel::send(protocol::Message& message) {
  std::vector<std::int32_t>& words = message.words();
  // The vector holds kind and count ahead of the payload, hence the two words subtracted; a
  // payload over capacity is refused rather than written past the frame.
  const std::size_t payload = words.size() - 2;
  if (payload > kCapacityWords) return false;
  std::int32_t* frame = mapped_->frame;
  frame[0] = words[0];
  // Computed from the vector's size rather than copied: the message's own count word is set only
  // by Message::send.
  frame[1] = static_cast<std::int32_t>(payload);
  if (payload > 0) std::memcpy(frame + 2, words.data() + 2, payload * sizeof(std::int32_t));
  post();
  return true;
}

std::span<std::int32_t> SharedChannel::frame() const { return {mapped_->frame, 2 + kCapacityWords}; }

void SharedChannel::post() {
  std::atomic<std::uint32_t>& mine = side_ == Side::kArena ? mapped_->to_seat : mapped_->to_arena;
  // Release ordering makes the frame writes above visible to a side that reads this counter with
  // acquire ordering.
  mine.fetch_add(1, std::memory_order_release);
  wake(mine);
}

// The count is read once: the other side may change the frame meanwhile,
// and only the copy is read after this.
SharedChannel::Received SharedChannel::copy_out(protocol::Message& message) const {
  const std::int32_t* frame = mapped_->frame;
  // A single volatile load of the count from shared memory; for example, a child writing 70000
  // there gets kBroken, since that exceeds the 65536-word capacity.
  const auto count = static_cast<std::uint32_t>(*static_cast<const volatile std::int32_t*>(frame + 1));
  if (count > kCapacityWords) return Received::kBroken;
  std::vector<std::int32_t>& words = message.words();
  words.resize(2 + std::size_t{count});
  words[0] = frame[0];
  words[1] = static_cast<std::int32_t>(count);
  if (count > 0) std::memcpy(words.data() + 2, frame + 2, std::size_t{count} * sizeof(std::int32_t));
  return Received::kMessage;
}

std::atomic<std::uint32_t>& SharedChannel::incoming() const {
  return side_ == Side::kArena ? mapped_->to_arena : mapped_->to_seat;
}

}  // namespace arena::platform

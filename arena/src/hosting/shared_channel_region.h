// The memory both ends of a SharedChannel map.
#pragma once

#include <atomic>
#include <cstdint>

#include "hosting/shared_channel.h"

namespace arena::platform {

struct SharedChannel::Region {
  // Bumped by the arena after each message it writes; the seat sleeps on it.
  std::atomic<std::uint32_t> to_seat;
  // Bumped by the seat after each message it writes; the arena sleeps on it.
  std::atomic<std::uint32_t> to_arena;
  std::int32_t frame[2 + kCapacityWords];
};

static_assert(std::atomic<std::uint32_t>::is_always_lock_free, "the counters are plain words in shared memory");
static_assert(sizeof(std::atomic<std::uint32_t>) == sizeof(std::uint32_t), "a futex is one 32-bit word");

}  // namespace arena::platform

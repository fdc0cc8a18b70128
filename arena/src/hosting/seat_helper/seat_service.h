// Serves one library seat for the arena, in a process of its own: answers
// the arena's kLoad on the pipes, then runs the calls that come through the
// shared channel until the arena says to quit or goes away. Returns the
// process's exit status.
#pragma once

#include <optional>

#include "hosting/pipe_end.h"
#include "hosting/shared_channel.h"

namespace arena::seat {

// Exit statuses.
inline constexpr int kBadCommandLine = 2;
inline constexpr int kArenaGone = 3;

// `channel`: the channel the seat server handed over (Linux); without it,
// the one kLoad names (Windows).
int serve_seat(platform::PipeEnd from_arena, platform::PipeEnd to_arena, std::optional<platform::SharedChannel> channel);

// Linux: `arena_seat --server <socket>`: forks a seat per packet of
// descriptors from the arena until the arena goes.
int run_seat_server(int socket);

}  // namespace arena::seat

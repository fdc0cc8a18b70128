// Serves one library seat for the arena, in a process of its own: answers
// the arena's kLoad on the pipes, enters its sandbox (sandbox.h) between the
// load and the library's first call, then runs the calls that come through
// the shared channel until the arena says to quit or goes away, and ends the
// process (returning its exit status only when the load failed).
#pragma once

#include <filesystem>
#include <memory>
#include <optional>

#include "hosting/library_seat.h"
#include "hosting/pipe_end.h"
#include "hosting/shared_channel.h"

namespace arena::seat {

// Exit statuses.
inline constexpr int kBadCommandLine = 2;
inline constexpr int kArenaGone = 3;

// A library the seat server loaded before forking this seat, and its file.
struct Preloaded {
  std::filesystem::path file;
  std::unique_ptr<LibraryInstance> instance;
};

// `channel`: the channel the seat server handed over (Linux); without it,
// the one kLoad names (Windows). `preloaded` serves a kLoad of its file.
int serve_seat(platform::PipeEnd from_arena, platform::PipeEnd to_arena, std::optional<platform::SharedChannel> channel,
               Preloaded preloaded = {});

// Linux, the seat server (seat_server_protocol.h): loads the library once (calling nothing in it), then forks a seat
// per packet of descriptors from the arena until the arena goes. Each seat thus starts from the library as a fresh load
// leaves it, without the cost of loading it. The seats of a `sandboxed` server all ask for the sandbox, those of
// another for none.
int run_seat_server(int socket, const std::filesystem::path& library, bool sandboxed);

}  // namespace arena::seat

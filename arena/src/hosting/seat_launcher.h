// Starts the child process of a library seat. On Linux one seat server per
// helper program (`arena_seat --server`, started once, single-threaded, the
// helper's code already loaded) forks each seat as a child of the arena
// itself (clone with CLONE_PARENT), so a seat costs a fork instead of an
// exec and the dynamic loading of the helper, and the arena reaps and kills
// it as it would a child it started. On Windows each seat is a fresh
// CreateProcess of the helper.
#pragma once

#include <filesystem>
#include <memory>

#include "hosting/child_process.h"
#include "hosting/shared_channel.h"

namespace arena::platform {

// Throws SetupError when the helper does not start. The child gets
// `output` as its standard output and error, and (Linux) the channel's
// region; on Windows the arena shares the channel with it afterwards.
std::unique_ptr<ChildProcess> start_seat_process(const std::filesystem::path& helper, const ChildOutputFile& output,
                                                 const SharedChannel& channel);

// What tells SharedChannel::receive that the seat's process is gone: the
// arena's (non-blocking) end of the pipe from it on Linux, its process
// handle on Windows.
PipeEnd::Native seat_liveness(ChildProcess& child);

}  // namespace arena::platform

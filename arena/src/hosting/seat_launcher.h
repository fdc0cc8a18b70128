// Starts the child process of a library seat. On Linux one seat server per
// helper program and library file (`arena_seat --server`, started once,
// single-threaded, the helper and the library already loaded, nothing in the
// library called) forks each seat as a child of the arena itself (clone with
// CLONE_PARENT), so a seat costs a fork instead of an exec, the dynamic
// loading of the helper and of the library, and the arena reaps and kills
// it as it would a child it started. A library file that changes on disk
// gets a new server, and sandboxed seats another server than the others
// (it prepares their sandbox's common part once: seat_helper/sandbox.h). On Windows each seat is a fresh CreateProcess
// of the helper.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>

#include "hosting/child_process.h"
#include "hosting/shared_channel.h"

namespace arena::platform {

// Throws SetupError when the helper does not start. The child gets
// `output` as its standard output and error, and (Linux) the channel's
// region; on Windows the arena shares the channel with it afterwards.
// `memory_limit`: Windows, the job object's (0: none); on Linux the seat
// sets its own in its sandbox. `sandboxed`: the seat will ask for its
// sandbox in its kLoad (Linux: the server that forks it).
std::unique_ptr<ChildProcess> start_seat_process(const std::filesystem::path& helper,
                                                 const std::filesystem::path& library, const ChildOutputFile& output,
                                                 const SharedChannel& channel, std::uint64_t memory_limit,
                                                 bool sandboxed);

// What tells SharedChannel::receive that the seat's process is gone: the
// arena's (non-blocking) end of the pipe from it on Linux, its process
// handle on Windows.
PipeEnd::Native seat_liveness(ChildProcess& child);

}  // namespace arena::platform

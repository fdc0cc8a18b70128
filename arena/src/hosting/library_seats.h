// Makes the seat of a player library: in a child process (the default, see
// isolated_library_seat.h), or loaded in the arena's own process, which is
// faster but leaves the arena at the mercy of the library.
#pragma once

#include <filesystem>
#include <memory>

#include "hosting/isolated_library_seat.h"
#include "rules/seat.h"

namespace arena {

struct LibrarySeatSettings {
  bool in_process = false;
  IsolationLimits limits;
  std::filesystem::path helper;  // empty: arena_seat beside the running program
};

// Throws SetupError when the library (or the helper) cannot be set up.
std::unique_ptr<Seat> make_library_seat(const std::filesystem::path& library, const std::filesystem::path& trace_file,
                                        const LibrarySeatSettings& settings);

}  // namespace arena

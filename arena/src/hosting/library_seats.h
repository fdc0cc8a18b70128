// Makes the seat of a player library: in a child process (the default, see
// isolated_library_seat.h), or loaded in the arena's own process, which is
// faster but leaves the arena at the mercy of the library.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "hosting/isolated_library_seat.h"
#include "rules/seat.h"

namespace arena {

struct LibrarySeatSettings {
  bool in_process = false;
  IsolationLimits limits;
  std::filesystem::path helper;  // empty: arena_seat beside the running program
  GeneratorSeed generator_seed;  // srand(seed) after init_ia; none: the library's clock seed stands
};

// What `helper --sandbox-report` prints: the sandbox layers a seat gets on
// this machine, each tried as a seat would.
std::string sandbox_report_text(const std::filesystem::path& helper);

// Throws SetupError when the library (or the helper) cannot be set up.
std::unique_ptr<Seat> make_library_seat(const std::filesystem::path& library, const std::filesystem::path& trace_file,
                                        const LibrarySeatSettings& settings);

}  // namespace arena

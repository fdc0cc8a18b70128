// The command line of the arena.
#pragma once

#include <filesystem>
#include <optional>

#include "commands/common/game_options.h"

namespace arena::app {

struct Options : GameOptions {
  std::optional<std::filesystem::path> log_file;
  std::optional<std::filesystem::path> replay_file;  // a replay page written after the match
  bool quiet = false;
  bool keep_traces = false;       // keep the run's own trace folder
  int delay_ms = -1;              // -1: a pause between redraws on a terminal only
  double human_time_limit_s = 0;  // a human seat's time per turn; 0: none
};

ParseOutcome parse_options(int argc, const char* const* argv, Options& options);

}  // namespace arena::app

// The command line of `arena tournament`.
#pragma once

#include <filesystem>
#include <optional>

#include "commands/common/game_options.h"

namespace arena::app {

struct TournamentOptions : GameOptions {
  int matches = 100;
  int jobs = 1;  // the parser's default: the machine's cores
  std::optional<std::filesystem::path> csv_file;
  std::optional<std::filesystem::path> json_file;
  bool keep_traces = false;
  bool quiet = false;
};

// argv[0] is the subcommand's own name ("tournament").
ParseOutcome parse_tournament_options(int argc, const char* const* argv, TournamentOptions& options);

}  // namespace arena::app

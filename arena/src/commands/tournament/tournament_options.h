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
  // Every board seed in every rotation of the seat order: -n is rounded up
  // to whole groups of one seed.
  bool rotate = false;
  std::optional<std::filesystem::path> results_file;  // --results: a new results file
  std::optional<std::filesystem::path> resume_file;   // --resume: an earlier one, continued
  std::optional<std::filesystem::path> logs_dir;      // --logs: each match's log and traces kept there
};

// Matches per board seed: the seats with --rotate, else 1.
int rotations(const TournamentOptions& options);
// The matches a run plays: -n rounded up to whole groups.
int planned_matches(const TournamentOptions& options);

// argv[0] is the subcommand's own name ("tournament").
ParseOutcome parse_tournament_options(int argc, const char* const* argv, TournamentOptions& options);

}  // namespace arena::app

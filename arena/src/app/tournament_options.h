// The command line of `arena tournament`.
#ifndef ARENA_APP_TOURNAMENT_OPTIONS_H
#define ARENA_APP_TOURNAMENT_OPTIONS_H

#include <filesystem>
#include <optional>
#include <vector>

#include "app/options.h"
#include "core/game.h"

namespace arena::app {

struct TournamentOptions {
  GameConfig game;  // game.seed: the first match's seed
  std::vector<SeatSpec> seats;
  std::optional<std::filesystem::path> library;  // for plain "ai" seats
  int matches = 100;
  int jobs = 1;  // the parser's default: the machine's cores
  std::optional<std::filesystem::path> csv_file;
  std::optional<std::filesystem::path> json_file;
  std::optional<std::filesystem::path> trace_dir;
  bool keep_traces = false;
  bool quiet = false;
  // Library seats: as for a match (--in-process, --turn-limit, --trace-limit).
  bool in_process = false;
  double turn_limit_s = 5;
  int trace_limit_mb = 64;
};

// argv[0] is the subcommand's own name ("tournament").
ParseOutcome parse_tournament_options(int argc, const char* const* argv, TournamentOptions& options);
LibrarySeatSettings library_seat_settings(const TournamentOptions& options);

}  // namespace arena::app

#endif

#include "commands/tournament/tournament_options.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <thread>

namespace arena::app {

ParseOutcome parse_tournament_options(int argc, const char* const* argv, TournamentOptions& options) {
  CLI::App app{
      "Plays many seeded matches between the same seats, on several threads, and prints a results table per "
      "kind of seat.\nMatch i is played with seed SEED + i: `arena --seed SEED+i` with the same seats replays it."};
  app.name("arena tournament");
  options.jobs = static_cast<int>(std::max(1U, std::thread::hardware_concurrency()));
  SeatArguments seat_arguments;
  std::string csv;
  std::string json;
  std::string traces;
  GameConfig& g = options.game;
  add_seat_options(app, seat_arguments, "Library file for the plain 'ai' seats [default: the built one]");
  app.add_option("-n,--matches", options.matches, "Number of matches")
      ->check(CLI::Range(1, 1000000))
      ->capture_default_str();
  app.add_option("-j,--jobs", options.jobs, "Matches played at the same time, one thread each")
      ->check(CLI::Range(1, 256))
      ->capture_default_str();
  app.add_option("--seed", g.seed, "Seed of the first match")->capture_default_str();
  add_board_size_options(app, g);
  add_board_fill_options(app, g);
  app.add_option("--csv", csv, "Write the results table to this file as CSV")->type_name("FILE");
  app.add_option("--json", json, "Write the results table to this file as JSON")->type_name("FILE");
  app.add_option("-t,--traces", traces,
                 "Folder for the libraries' output, a subfolder match-<i> per match [default: a new folder in "
                 "the temporary folder]")
      ->type_name("DIR");
  app.add_flag("--keep-traces", options.keep_traces,
               "Keep the libraries' output (by default each match's is removed once it is over)");
  app.add_flag("-q,--quiet", options.quiet, "Print only the results table, without the progress bar");
  app.add_flag("--in-process", options.in_process,
               "Load the libraries in the arena's own process (faster, but their calls then take turns across "
               "the threads, and a crash or a hang of a library stops the arena) instead of one child process "
               "per library seat");
  add_library_limit_options(app, options);

  const ParseOutcome parsed = parse_game_command_line(app, argc, argv, seat_arguments, options);
  for (const SeatSpec& seat : options.seats) {
    if (parsed.status == ParseOutcome::Status::kRun && seat.kind == SeatSpec::Kind::kHuman) {
      return {ParseOutcome::Status::kExit, 2, "--seat human: a tournament plays without anyone at the keyboard"};
    }
  }
  if (parsed.status == ParseOutcome::Status::kRun) {
    if (!csv.empty()) options.csv_file = std::filesystem::path(csv);
    if (!json.empty()) options.json_file = std::filesystem::path(json);
    if (!traces.empty()) options.trace_dir = std::filesystem::path(traces);
  }
  return parsed;
}

}  // namespace arena::app

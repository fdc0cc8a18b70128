/*
 * Defines the match command's options on a CLI11 app. Shared helpers register the seat, board
 * size, seed, board fill and library limit options; the match's own options are added here. File
 * options are read into strings and become paths only when parsing ends in a run, and an empty
 * string leaves the path unset. The ranges keep the defaults meaningful: --delay accepts 0 to
 * 60000, so -1 can only mean unset, and --human-time-limit accepts 1 to 86400, so 0 can only mean
 * no limit.
 */
#include "commands/match/match_options.h"

#include <CLI/CLI.hpp>

#include "hosting/platform.h"

namespace arena::app {

ParseOutcome parse_options(int argc, const char* const* argv, Options& options) {
  CLI::App app{
      "Plays a match of the grid bomb game between player libraries and built-in bots.\n"
      "With no options: two copies of the built library against greedy and random on a 13 x 15 board."};
  app.name("arena");
  SeatArguments seat_arguments;
  std::string traces;
  std::string log;
  std::string replay;
  GameConfig& g = options.game;
  add_seat_options(app, seat_arguments,
                   "Library file for the plain 'ai' seats [default: the built one, ../src/" +
                       std::string(platform::library_file_name()) + " from the arena's folder]");
  add_board_size_options(app, g);
  add_seed_option(app, g.seed, "Seed of the board, of the bots and of the libraries' generators");
  add_board_fill_options(app, g);
  app.add_option("-t,--traces", traces,
                 "Folder for the libraries' output, one file seat<k>.txt per library seat, kept "
                 "[default: a new private folder in the temporary folder, removed after the match]")
      ->type_name("DIR");
  app.add_flag("--keep-traces", options.keep_traces,
               "Keep the libraries' output in the default folder after the match (its name is printed)");
  app.add_option("--log", log, "Write the match log to this file (JSON lines, one record per round)")
      ->type_name("FILE");
  app.add_option("--replay", replay,
                 "Write a replay page of the match to this file (one HTML file, no network needed); "
                 "'arena replay LOG' makes one from a match log")
      ->type_name("FILE");
  app.add_flag("-q,--quiet", options.quiet, "Print only the standings");
  app.add_option("--delay", options.delay_ms,
                 "Pause after each round's board, in milliseconds [default: 80 on a terminal, 0 otherwise]")
      ->check(CLI::Range(0, 60000))
      ->type_name("MS");
  app.add_option("--human-time-limit", options.human_time_limit_s,
                 "Time a human seat gets for each turn; the turn ends when it runs out [default: none]")
      ->check(CLI::Range(1.0, 86400.0))
      ->type_name("SECONDS");
  app.add_flag("--in-process", options.in_process,
               "Load the libraries in the arena's own process instead of one child process per library seat: "
               "faster, but with no protection at all (no sandbox, no limits: a crash or a hang of a library "
               "stops the arena, and a hostile library has the arena's rights)");
  add_library_limit_options(app, options);

  // Seat arguments are turned into options.seats here, so the seats are known once this returns.
  ParseOutcome parsed = parse_game_command_line(app, argc, argv, seat_arguments, options);
  if (parsed.status == ParseOutcome::Status::kRun) {
    // Only an explicit --traces sets a folder; otherwise a private temporary one is used.
    if (!traces.empty()) options.trace_dir = std::filesystem::path(traces);
    if (!log.empty()) options.log_file = std::filesystem::path(log);
    if (!replay.empty()) options.replay_file = std::filesystem::path(replay);
  }
  return parsed;
}

}  // namespace arena::app

/*
 * Parses the `arena tournament` command line into TournamentOptions. It follows the same steps as
 * the match parser: CLI11 fills locals and GameConfig, then the seat texts go through parse_seat,
 * empty strings stay unset, and config_error checks the game. On top of that it adds the match
 * count, the thread count, the CSV and JSON result files and the choice to keep traces.
 * library_seat_settings reuses the match conversion by copying the three library fields into a
 * plain Options, so both commands turn --turn-limit and --trace-limit into the same limits.
 */
#include "app/tournament_options.h"

#include <CLI/CLI.hpp>
#include <thread>

namespace arena::app {

ParseOutcome parse_tournament_options(int argc, const char* const* argv, TournamentOptions& options) {
  CLI::App app{
      "Plays many seeded matches between the same seats, on several threads, and prints a results table per "
      "kind of seat.\nMatch i is played with seed SEED + i: `arena --seed SEED+i` with the same seats replays it."};
  app.name("arena tournament");
  // hardware_concurrency may return 0 when the count is unknown, so the max makes it at least 1.
  // It is set before --jobs is registered so that the help shows this machine's count as the
  // default.
  options.jobs = static_cast<int>(std::max(1U, std::thread::hardware_concurrency()));
  std::vector<std::string> seats;
  std::string library;
  std::string csv;
  std::string json;
  std::string traces;
  GameConfig& g = options.game;
  app.add_option("-s,--seat", seats,
                 "A player, 1 to 4 of them in seat order (repeat, or separate with commas): ai (the library of "
                 "--library), ai:PATH (a library file), idle, random or greedy [default: ai,ai,greedy,random]")
      ->delimiter(',')
      ->type_name("SEAT");
  app.add_option("-l,--library", library, "Library file for the plain 'ai' seats [default: the built one]")
      ->type_name("PATH");
  // The number of matches is checked to 1..1000000; together with --seed it fixes every match's
  // seed.
  app.add_option("-n,--matches", options.matches, "Number of matches")
      ->check(CLI::Range(1, 1000000))
      ->capture_default_str();
  // A --jobs value replaces the core count set above and is held to 1..256.
  app.add_option("-j,--jobs", options.jobs, "Matches played at the same time, one thread each")
      ->check(CLI::Range(1, 256))
      ->capture_default_str();
  // Only the first seed is given here: the help text states that match i is played with seed + i,
  // so seed 10 with 3 matches covers seeds 10, 11 and 12.
  app.add_option("--seed", g.seed, "Seed of the first match")->capture_default_str();
  app.add_option("--height", g.height, "Board extent of x (rows)")
      ->check(CLI::Range(kMinSide, kMaxSide))
      ->capture_default_str();
  app.add_option("--width", g.width, "Board extent of y (columns)")
      ->check(CLI::Range(kMinSide, kMaxSide))
      ->capture_default_str();
  app.add_option("-r,--rounds", g.round_limit, "Round limit")->check(CLI::Range(1, 1000000))->capture_default_str();
  app.add_option("-m,--moves", g.moves_per_turn, "Moves per turn of a new player")
      ->check(CLI::Range(1, 50))
      ->capture_default_str();
  app.add_option("--blocks", g.block_percent, "Percent of the free cells that get a block")
      ->check(CLI::Range(0, 100))
      ->capture_default_str();
  app.add_option("--bonuses", g.bonus_percent, "Percent of the blocks that hide a bonus")
      ->check(CLI::Range(0, 100))
      ->capture_default_str();
  app.add_option("--csv", csv, "Write the results table to this file as CSV")->type_name("FILE");
  app.add_option("--json", json, "Write the results table to this file as JSON")->type_name("FILE");
  app.add_option("-t,--traces", traces,
                 "Folder for the libraries' output, a subfolder match-<i> per match [default: a new folder in "
                 "the temporary folder]")
      ->type_name("DIR");
  // Without this flag each match's trace subfolder is removed once the match is over.
  app.add_flag("--keep-traces", options.keep_traces,
               "Keep the libraries' output (by default each match's is removed once it is over)");
  app.add_flag("-q,--quiet", options.quiet, "Print only the results table, without the progress bar");
  app.add_flag("--in-process", options.in_process,
               "Load the libraries in the arena's own process (faster, but their calls then take turns across "
               "the threads, and a crash or a hang of a library stops the arena) instead of one child process "
               "per library seat");
  app.add_option("--turn-limit", options.turn_limit_s,
                 "Time a library seat gets for each call (init_ia, each tour) before it is stopped and forfeits")
      ->check(CLI::Range(0.01, 3600.0))
      ->type_name("SECONDS")
      ->capture_default_str();
  app.add_option("--trace-limit", options.trace_limit_mb,
                 "Size a library seat's trace file may reach before the seat is stopped and forfeits")
      ->check(CLI::Range(1, 1 << 20))
      ->type_name("MB")
      ->capture_default_str();

  // The same exits as for a match: help with status 0, any other parse error with status 2.
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    return {ParseOutcome::Status::kExit, 0, app.help()};
  } catch (const CLI::ParseError& e) {
    return {ParseOutcome::Status::kExit, 2, e.what()};
  }

  // The default seats are filled in after the parse so they are counted and parsed like typed
  // ones.
  if (seats.empty()) seats = {"ai", "ai", "greedy", "random"};
  if (seats.size() > static_cast<std::size_t>(kMaxPlayers)) {
    return {ParseOutcome::Status::kExit, 2,
            "--seat: at most " + std::to_string(kMaxPlayers) + " seats (got " + std::to_string(seats.size()) + ")"};
  }
  options.seats.clear();
  for (const std::string& text : seats) {
    SeatSpec seat;
    const std::string error = parse_seat(text, seat);
    if (!error.empty()) return {ParseOutcome::Status::kExit, 2, "--seat: " + error};
    options.seats.push_back(seat);
  }
  // Empty strings mean the option was not given, so the optionals stay unset.
  if (!library.empty()) options.library = std::filesystem::path(library);
  if (!csv.empty()) options.csv_file = std::filesystem::path(csv);
  if (!json.empty()) options.json_file = std::filesystem::path(json);
  if (!traces.empty()) options.trace_dir = std::filesystem::path(traces);
  // The player count comes from the seats before config_error checks the game as a whole.
  g.players = static_cast<int>(options.seats.size());
  const std::string error = config_error(g);
  if (!error.empty()) return {ParseOutcome::Status::kExit, 2, error};
  return {};
}

// The same settings a match's options make.
LibrarySeatSettings library_seat_settings(const TournamentOptions& options) {
  // A default Options carries only these three fields into the match conversion; its other fields
  // play no part in library_seat_settings.
  Options match;
  match.in_process = options.in_process;
  match.turn_limit_s = options.turn_limit_s;
  match.trace_limit_mb = options.trace_limit_mb;
  return library_seat_settings(match);
}

}  // namespace arena::app

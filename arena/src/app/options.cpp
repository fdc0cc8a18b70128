/*
 * Turns the match command line into Options. CLI11 first fills local strings and the GameConfig
 * fields directly, range-checking each value given. Then the seat texts are turned into SeatSpecs
 * by parse_seat, empty path strings are left as unset optionals, the player count is taken from
 * the seats, and config_error checks the whole game. Every stop comes back as kExit with status 0
 * (help) or 2 (a one-line error); a successful parse comes back as the default kRun.
 * library_seat_settings later converts the seconds and megabytes into the limits a library seat is
 * played with.
 */
#include "app/options.h"

#include <CLI/CLI.hpp>

#include "core/bots.h"

namespace arena::app {

// The order of the tests matters: exact "ai", then the "ai:" prefix, then the bot names. For
// example "ai:bots/x.so" gives kLibrary with path "bots/x.so", and "ai:" alone is an error. On any
// error the seat is left as it was and only the message is returned.
std::string parse_seat(const std::string& text, SeatSpec& seat) {
  if (text == "ai") {
    seat = SeatSpec{SeatSpec::Kind::kDefaultLibrary, {}, {}};
    return {};
  }
  // rfind at position 0 is a prefix test: it can match only at the very start of the text.
  if (text.rfind("ai:", 0) == 0) {
    if (text.size() == 3) return "seat 'ai:' names no library file";
    seat = SeatSpec{SeatSpec::Kind::kLibrary, {}, std::filesystem::path(text.substr(3))};
    return {};
  }
  if (is_bot_name(text)) {
    seat = SeatSpec{SeatSpec::Kind::kBot, text, {}};
    return {};
  }
  return "unknown seat '" + text + "' (use ai, ai:PATH, idle, random or greedy)";
}

ParseOutcome parse_options(int argc, const char* const* argv, Options& options) {
  CLI::App app{
      "Plays a match of the grid bomb game between player libraries and built-in bots.\n"
      "With no options: two copies of the built library against greedy and random on a 13 x 15 board."};
  app.name("arena");
  std::vector<std::string> seats;
  std::string library;
  std::string traces;
  std::string log;
  std::string replay;
  GameConfig& g = options.game;
  app.add_option("-s,--seat", seats,
                 "A player, 1 to 4 of them in seat order (repeat, or separate with commas): ai (the library of "
                 "--library), ai:PATH (a library file), idle, random or greedy [default: ai,ai,greedy,random]")
      ->delimiter(',')
      ->type_name("SEAT");
  // The default shown in the help picks the platform's library file name when compiling, so it
  // matches what built_library() looks for.
  app.add_option("-l,--library", library,
                 "Library file for the plain 'ai' seats [default: the built one, ../src/" +
                     std::string(
#ifdef _WIN32
                         "ia.dll"
#else
                         "libia.so"
#endif
                         ) +
                     " from the arena's folder]")
      ->type_name("PATH");
  // capture_default_str makes the help show the value GameConfig already holds, so GameConfig's
  // defaults are the ones documented.
  app.add_option("--height", g.height, "Board extent of x (rows)")
      ->check(CLI::Range(kMinSide, kMaxSide))
      ->capture_default_str();
  app.add_option("--width", g.width, "Board extent of y (columns)")
      ->check(CLI::Range(kMinSide, kMaxSide))
      ->capture_default_str();
  app.add_option("-r,--rounds", g.round_limit, "Round limit")->check(CLI::Range(1, 1000000))->capture_default_str();
  app.add_option("--seed", g.seed, "Seed of the board and of the bots")->capture_default_str();
  app.add_option("-m,--moves", g.moves_per_turn, "Moves per turn of a new player")
      ->check(CLI::Range(1, 50))
      ->capture_default_str();
  app.add_option("--blocks", g.block_percent, "Percent of the free cells that get a block")
      ->check(CLI::Range(0, 100))
      ->capture_default_str();
  app.add_option("--bonuses", g.bonus_percent, "Percent of the blocks that hide a bonus")
      ->check(CLI::Range(0, 100))
      ->capture_default_str();
  app.add_option("-t,--traces", traces,
                 "Folder for the libraries' output, one file seat<k>.txt per library seat "
                 "[default: arena-traces in the temporary folder]")
      ->type_name("DIR");
  app.add_option("--log", log, "Write the match log to this file (JSON lines, one record per round)")
      ->type_name("FILE");
  app.add_option("--replay", replay,
                 "Write a replay page of the match to this file (one HTML file, no network needed); "
                 "'arena replay LOG' makes one from a match log")
      ->type_name("FILE");
  app.add_flag("-q,--quiet", options.quiet, "Print only the standings");
  // With no capture of the default, delay_ms keeps -1 when not given; the range check applies only
  // to a value actually given.
  app.add_option("--delay", options.delay_ms,
                 "Pause after each round's board, in milliseconds [default: 80 on a terminal, 0 otherwise]")
      ->check(CLI::Range(0, 60000))
      ->type_name("MS");
  app.add_flag("--in-process", options.in_process,
               "Load the libraries in the arena's own process (faster; a crash or a hang of a library then "
               "stops the arena) instead of one child process per library seat");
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

  // A --help request returns the help text with status 0; any other CLI11 parse error returns its
  // message with status 2.
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    return {ParseOutcome::Status::kExit, 0, app.help()};
  } catch (const CLI::ParseError& e) {
    return {ParseOutcome::Status::kExit, 2, e.what()};
  }

  // The default seats are filled in after the parse, so they go through the same count check and
  // seat parsing as seats typed in.
  if (seats.empty()) seats = {"ai", "ai", "greedy", "random"};
  if (seats.size() > static_cast<std::size_t>(kMaxPlayers)) {
    return {ParseOutcome::Status::kExit, 2,
            "--seat: at most " + std::to_string(kMaxPlayers) + " seats (got " + std::to_string(seats.size()) + ")"};
  }
  // Cleared so that an Options parsed into twice does not keep the seats of the earlier parse.
  options.seats.clear();
  for (const std::string& text : seats) {
    SeatSpec seat;
    const std::string error = parse_seat(text, seat);
    if (!error.empty()) return {ParseOutcome::Status::kExit, 2, "--seat: " + error};
    options.seats.push_back(seat);
  }
  // An empty string means the option was not given, so the optional stays unset.
  if (!library.empty()) options.library = std::filesystem::path(library);
  if (!traces.empty()) options.trace_dir = std::filesystem::path(traces);
  if (!log.empty()) options.log_file = std::filesystem::path(log);
  if (!replay.empty()) options.replay_file = std::filesystem::path(replay);
  // The player count is set before config_error so that it is checked together with the board and
  // fill settings.
  g.players = static_cast<int>(options.seats.size());
  const std::string error = config_error(g);
  if (!error.empty()) return {ParseOutcome::Status::kExit, 2, error};
  // An empty ParseOutcome is kRun with status 0: the caller goes on to play.
  return {};
}

LibrarySeatSettings library_seat_settings(const Options& options) {
  LibrarySeatSettings settings;
  settings.in_process = options.in_process;
  // Rounds to the nearest millisecond: 0.0125 s gives 12.5 + 0.5 = 13 ms, and the smallest allowed
  // limit, 0.01 s, gives 10 ms.
  settings.limits.turn_limit =
      std::chrono::milliseconds(static_cast<std::chrono::milliseconds::rep>(options.turn_limit_s * 1000.0 + 0.5));
  // Megabytes to bytes by a shift of 20: 64 MB gives 67108864 bytes, and the largest allowed
  // value, 1 << 20 MB, is 2^40 bytes, which fits in 64 bits.
  settings.limits.trace_cap = static_cast<std::uint64_t>(options.trace_limit_mb) << 20;
  return settings;
}

}  // namespace arena::app

// The command-line options a match and a tournament share: the seats, the
// library, the board, and the limits of library seats. Each command adds
// them where its help lists them and reads them back the same way.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "hosting/library_seats.h"
#include "rules/game.h"

namespace CLI {
class App;
}

namespace arena::app {

struct SeatChoice {
  enum class Kind { kDefaultLibrary, kLibrary, kBot, kHuman } kind = Kind::kBot;
  std::string bot;                // kBot
  std::filesystem::path library;  // kLibrary
  std::string name;               // kLibrary: the NAME of ai:NAME=PATH, else empty
};

struct ParseOutcome {
  enum class Status { kRun, kExit } status = Status::kRun;
  int exit_code = 0;    // for kExit: 0 after --help, 2 on a bad command line
  std::string message;  // help text or the one-line error
};

// "ai", "ai:PATH", "ai:NAME=PATH", "human" or a bot name; empty error when
// it parses. NAME is letters, digits and . _ - + only, so a path with '=' in
// it still reads as a path.
std::string parse_seat(const std::string& text, SeatChoice& seat);

// What a match and a tournament both take from the command line.
struct GameOptions {
  GameConfig game;  // a tournament's game.seed: the first match's seed
  std::vector<SeatChoice> seats;
  std::optional<std::filesystem::path> library;  // for plain "ai" seats
  std::optional<std::filesystem::path> trace_dir;
  // Library seats: each in a child process with these limits, or loaded in
  // the arena's own process.
  bool in_process = false;
  double turn_limit_s = 5;
  double time_bank_s = 0;
  int trace_limit_mb = 64;
  int memory_limit_mb = 1024;  // per library seat; 0: none
  bool no_sandbox = false;
  bool sandbox_report = false;
  // --library-seed: after init_ia, each library seat's generator is reseeded
  // from the match seed and its seat (SeatFactory), unless the clock's seed
  // is kept.
  bool library_seed_from_clock = false;
};

// How the library seats are played: --in-process, --turn-limit, --time-bank,
// --trace-limit, --memory-limit, --no-sandbox.
LibrarySeatSettings library_seat_settings(const GameOptions& options);

// --seat and --library as typed; parse_game_command_line reads them.
struct SeatArguments {
  std::vector<std::string> seats;
  std::string library;
};

// -s/--seat, and -l/--library with the command's own words for its default.
void add_seat_options(CLI::App& app, SeatArguments& arguments, const std::string& library_help);
// --height, --width and -r/--rounds.
void add_board_size_options(CLI::App& app, GameConfig& game);
// -m/--moves, --blocks and --bonuses.
void add_board_fill_options(CLI::App& app, GameConfig& game);
// --seed into `seed`: decimal digits only, 0 to 2^64 - 1 (no sign, no
// wrapping past the top).
void add_seed_option(CLI::App& app, std::uint64_t& seed, const std::string& help);

// --turn-limit, --time-bank, --trace-limit, --memory-limit, --no-sandbox,
// --sandbox-report and --library-seed (--in-process is worded by each
// command).
void add_library_limit_options(CLI::App& app, GameOptions& options);

// Parses argv, then reads the seats (ai,ai,greedy,random when none are
// given), the library and the number of players into `options` and checks
// the whole game. kExit with the help text (status 0) or the one-line error
// (status 2); kRun when the command goes on.
ParseOutcome parse_game_command_line(CLI::App& app, int argc, const char* const* argv, const SeatArguments& arguments,
                                     GameOptions& options);

}  // namespace arena::app

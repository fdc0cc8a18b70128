// The command-line options a match and a tournament share: the seats, the
// library, the board, and the limits of library seats. Each command adds
// them where its help lists them and reads them back the same way.
#pragma once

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

struct SeatSpec {
  enum class Kind { kDefaultLibrary, kLibrary, kBot, kHuman } kind = Kind::kBot;
  std::string bot;                // kBot
  std::filesystem::path library;  // kLibrary
};

struct ParseOutcome {
  enum class Status { kRun, kExit } status = Status::kRun;
  int exit_code = 0;    // for kExit: 0 after --help, 2 on a bad command line
  std::string message;  // help text or the one-line error
};

// "ai", "ai:PATH", "human" or a bot name; empty error when it parses.
std::string parse_seat(const std::string& text, SeatSpec& seat);

// What a match and a tournament both take from the command line.
struct GameOptions {
  GameConfig game;  // a tournament's game.seed: the first match's seed
  std::vector<SeatSpec> seats;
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
// --turn-limit, --time-bank, --trace-limit, --memory-limit, --no-sandbox and
// --sandbox-report (--in-process is worded by each command).
void add_library_limit_options(CLI::App& app, GameOptions& options);

// Parses argv, then reads the seats (ai,ai,greedy,random when none are
// given), the library and the number of players into `options` and checks
// the whole game. kExit with the help text (status 0) or the one-line error
// (status 2); kRun when the command goes on.
ParseOutcome parse_game_command_line(CLI::App& app, int argc, const char* const* argv,
                                     const SeatArguments& arguments, GameOptions& options);

}  // namespace arena::app

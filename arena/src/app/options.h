// The command line of the arena.
#ifndef ARENA_APP_OPTIONS_H
#define ARENA_APP_OPTIONS_H

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/game.h"
#include "core/library_seats.h"

namespace arena::app {

struct SeatSpec {
  enum class Kind { kDefaultLibrary, kLibrary, kBot } kind = Kind::kBot;
  std::string bot;                // kBot
  std::filesystem::path library;  // kLibrary
};

struct Options {
  GameConfig game;
  std::vector<SeatSpec> seats;
  std::optional<std::filesystem::path> library;  // for plain "ai" seats
  std::optional<std::filesystem::path> trace_dir;
  std::optional<std::filesystem::path> log_file;
  std::optional<std::filesystem::path> replay_file;  // a replay page written after the match
  bool quiet = false;
  int delay_ms = -1;  // -1: a pause between redraws on a terminal only
  // Library seats: each in a child process with these limits, or loaded in
  // the arena's own process.
  bool in_process = false;
  double turn_limit_s = 5;
  int trace_limit_mb = 64;
};

struct ParseOutcome {
  enum class Status { kRun, kExit } status = Status::kRun;
  int exit_code = 0;    // for kExit: 0 after --help, 2 on a bad command line
  std::string message;  // help text or the one-line error
};

// "ai", "ai:PATH", or a bot name; empty error when it parses.
std::string parse_seat(const std::string& text, SeatSpec& seat);
ParseOutcome parse_options(int argc, const char* const* argv, Options& options);

// How the library seats are played: --in-process, --turn-limit, --trace-limit.
LibrarySeatSettings library_seat_settings(const Options& options);

}  // namespace arena::app

#endif

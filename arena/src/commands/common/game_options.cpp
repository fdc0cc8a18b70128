/*
 * Registers the options the arena's commands share on a CLI11 app: seats, seed, board size and
 * fill, and library limits. parse_game_command_line then parses and turns the seat texts into
 * GameOptions. Seat texts stay plain strings in SeatArguments until after the parse, when
 * parse_seat converts each one, the default seats fill in, and config_error checks the game. The
 * add_* functions bind references to the given variables, so these must outlive app.parse.
 * library_seat_settings converts the seconds and megabytes into the units of LibrarySeatSettings.
 */
#include "commands/common/game_options.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cctype>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <exception>

#include "rules/bots.h"

namespace arena::app {

// The order of the tests matters: exact "ai", the "ai:" prefix, "human", then bot names; anything
// else is an error and leaves the seat unchanged.
std::string parse_seat(const std::string& text, SeatChoice& seat) {
  if (text == "ai") {
    seat = SeatChoice{SeatChoice::Kind::kDefaultLibrary, {}, {}, {}};
    return {};
  }
  if (text.rfind("ai:", 0) == 0) {
    std::string rest = text.substr(3);
    std::string name;
    const std::size_t equals = rest.find('=');
    // The text before the first '=' counts as a name only when it uses letters, digits and . _ -
    // +. For example "ai:fast=libs/x.so" gives name "fast" and path "libs/x.so". In
    // "ai:C:/a=b/x.so" the part before '=' holds ':' and '/', so the whole "C:/a=b/x.so" is the
    // path and there is no name.
    if (equals != std::string::npos) {
      const std::string before = rest.substr(0, equals);
      const bool plain_name = std::all_of(before.begin(), before.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '.' || c == '_' || c == '-' || c == '+';
      });
      if (plain_name) {
        // all_of is true for an empty range, so "ai:=x.so" lands here as an empty name.
        if (before.empty()) return "seat '" + text + "' has an empty name before '='";
        name = before;
        rest = rest.substr(equals + 1);
      }
    }
    // "ai:" and "ai:fast=" both leave nothing for the path.
    if (rest.empty()) return "seat '" + text + "' names no library file";
    seat = SeatChoice{SeatChoice::Kind::kLibrary, {}, std::filesystem::path(rest), name};
    return {};
  }
  if (text == "human") {
    seat = SeatChoice{SeatChoice::Kind::kHuman, {}, {}, {}};
    return {};
  }
  if (is_bot_name(text)) {
    seat = SeatChoice{SeatChoice::Kind::kBot, text, {}, {}};
    return {};
  }
  return "unknown seat '" + text + "' (use ai, ai:PATH, ai:NAME=PATH, human, idle, random or greedy)";
}

void add_seat_options(CLI::App& app, SeatArguments& arguments, const std::string& library_help) {
  app.add_option("-s,--seat", arguments.seats,
                 "A player, 1 to 4 of them in seat order (repeat, or separate with commas): ai (the library of "
                 "--library), ai:PATH (a library file), ai:NAME=PATH (a library file under a name of its own), "
                 "human (you, from the keyboard), idle, random or greedy [default: ai,ai,greedy,random]")
      ->delimiter(',')
      ->type_name("SEAT");
  app.add_option("-l,--library", arguments.library, library_help)->type_name("PATH");
}

namespace {

// A number of seconds that is a number: CLI11's range check lets NaN through.
const CLI::Validator kFiniteNumber(
    [](std::string& text) -> std::string {
      try {
        // stod alone accepts "nan", "inf" and a leading number such as "5s". The used count
        // rejects trailing text, and isfinite rejects NaN and infinity. Text with no number, or an
        // out-of-range one such as "1e400", throws and gets the same message.
        std::size_t used = 0;
        const double value = std::stod(text, &used);
        if (used == text.size() && std::isfinite(value)) return {};
      } catch (const std::exception&) {
      }
      return "'" + text + "' is not a finite number";
    },
    "", "finite");

}  // namespace

void add_seed_option(CLI::App& app, std::uint64_t& seed, const std::string& help) {
  app.add_option_function<std::string>(
         "--seed",
         [&seed](const std::string& text) {
           // The seed is read as text with from_chars so the whole 64-bit range is accepted. Empty
           // text, a sign such as "-1" and trailing characters such as "12x" all fail the check
           // below.
           std::uint64_t value = 0;
           const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
           if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
             throw CLI::ValidationError(
                 "--seed", "'" + text + "' is not a seed: a whole number from 0 to " + std::to_string(UINT64_MAX));
           }
           seed = value;
         },
         help + " [default: " + std::to_string(seed) + "]")
      ->type_name("N");
}

void add_board_size_options(CLI::App& app, GameConfig& game) {
  app.add_option("--height", game.height, "Board extent of x (rows)")
      ->check(CLI::Range(kMinSide, kMaxSide))
      ->capture_default_str();
  app.add_option("--width", game.width, "Board extent of y (columns)")
      ->check(CLI::Range(kMinSide, kMaxSide))
      ->capture_default_str();
  app.add_option("-r,--rounds", game.round_limit, "Round limit")->check(CLI::Range(1, 1000000))->capture_default_str();
}

void add_board_fill_options(CLI::App& app, GameConfig& game) {
  app.add_option("-m,--moves", game.moves_per_turn, "Moves per turn of a new player")
      ->check(CLI::Range(1, 50))
      ->capture_default_str();
  app.add_option("--blocks", game.block_percent, "Percent of the free cells that get a block")
      ->check(CLI::Range(0, 100))
      ->capture_default_str();
  app.add_option("--bonuses", game.bonus_percent, "Percent of the blocks that hide a bonus")
      ->check(CLI::Range(0, 100))
      ->capture_default_str();
}

LibrarySeatSettings library_seat_settings(const GameOptions& options) {
  LibrarySeatSettings settings;
  settings.in_process = options.in_process;
  // lround rounds to the nearest millisecond: 0.0125 s becomes 13 ms, and a time bank of 0 s
  // becomes 0 ms.
  settings.limits.turn_limit = std::chrono::milliseconds(
      static_cast<std::chrono::milliseconds::rep>(std::lround(options.turn_limit_s * 1000.0)));
  settings.limits.time_bank =
      std::chrono::milliseconds(static_cast<std::chrono::milliseconds::rep>(std::lround(options.time_bank_s * 1000.0)));
  // Megabytes to bytes by a shift of 20: 64 MB gives 67108864 bytes. A memory limit of 0 stays 0,
  // which the --memory-limit help calls no limit.
  settings.limits.trace_cap = static_cast<std::uint64_t>(options.trace_limit_mb) << 20;
  settings.limits.memory_limit = static_cast<std::uint64_t>(options.memory_limit_mb) << 20;
  // The sandbox is on unless --no-sandbox was given.
  settings.limits.sandbox = !options.no_sandbox;
  return settings;
}

void add_library_limit_options(CLI::App& app, GameOptions& options) {
  app.add_option("--turn-limit", options.turn_limit_s,
                 "Time a library seat gets for each call (init_ia, each tour) before it is stopped and forfeits")
      ->check(kFiniteNumber)
      ->check(CLI::Range(0.01, 3600.0))
      ->type_name("SECONDS")
      ->capture_default_str();
  app.add_option("--time-bank", options.time_bank_s,
                 "Time a library seat may spend beyond --turn-limit over the whole match, drawn call by call; a seat "
                 "that runs out forfeits")
      ->check(CLI::Range(0.0, 86400.0))
      ->type_name("SECONDS")
      ->capture_default_str();
  app.add_option("--trace-limit", options.trace_limit_mb,
                 "Size a library seat's trace file may reach before the seat is stopped and forfeits")
      ->check(CLI::Range(1, 1 << 20))
      ->type_name("MB")
      ->capture_default_str();
  app.add_option("--memory-limit", options.memory_limit_mb,
                 "Memory (address space) a library seat may use; past it the seat forfeits (0: no limit)")
      ->check(CLI::Range(0, 1 << 20))
      ->type_name("MB")
      ->capture_default_str();
  app.add_flag("--no-sandbox", options.no_sandbox,
               "Play library seats without their sandbox (system call filter, namespaces, Landlock), e.g. to "
               "attach a debugger; the limits, the process group and the job object stay");
  app.add_flag("--sandbox-report", options.sandbox_report,
               "Print which sandbox layers a library seat gets on this machine (the seat helper tries each), and exit");
  // The validator lets only "match" or "clock" through, so the flag ends up true exactly for
  // "clock"; without the option it keeps its default.
  app.add_option_function<std::string>(
         "--library-seed", [&options](const std::string& value) { options.library_seed_from_clock = value == "clock"; },
         "What the libraries' random draws follow: 'match' reseeds each library seat's C runtime generator "
         "(srand) right after its init_ia from the match seed and the seat, so a seed replays the same match; "
         "'clock' keeps the seed the library takes from the clock [default: match]")
      ->check(CLI::Validator(
          [](std::string& text) -> std::string {
            return text == "match" || text == "clock" ? std::string() : "'" + text + "' is neither match nor clock";
          },
          "", "match or clock"))
      ->type_name("match|clock");
}

ParseOutcome parse_game_command_line(CLI::App& app, int argc, const char* const* argv, const SeatArguments& arguments,
                                     GameOptions& options) {
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    return {ParseOutcome::Status::kExit, 0, app.help()};
  } catch (const CLI::ExtrasError& e) {
    // CLI11 says "The following arguments were not expected: A B".
    const std::string text = e.what();
    const std::size_t colon = text.find(": ");
    const std::string extras = colon == std::string::npos ? text : text.substr(colon + 2);
    return {ParseOutcome::Status::kExit, 2,
            extras + ": not an option nor a command of " + app.get_name() + " (see arena --help)"};
  } catch (const CLI::ParseError& e) {
    return {ParseOutcome::Status::kExit, 2, e.what()};
  }

  // --sandbox-report ends the command with status 0 before the seats are checked, so run_command
  // prints the report on stdout.
  if (options.sandbox_report) return {ParseOutcome::Status::kExit, 0, sandbox_report_text(default_seat_helper())};

  // A copy, so the caller's arguments stay as parsed while the default seats are filled in.
  std::vector<std::string> texts = arguments.seats;
  if (texts.empty()) texts = {"ai", "ai", "greedy", "random"};
  if (texts.size() > static_cast<std::size_t>(kMaxPlayers)) {
    return {ParseOutcome::Status::kExit, 2,
            "--seat: at most " + std::to_string(kMaxPlayers) + " seats (got " + std::to_string(texts.size()) + ")"};
  }
  options.seats.clear();
  for (const std::string& text : texts) {
    SeatChoice seat;
    const std::string error = parse_seat(text, seat);
    if (!error.empty()) return {ParseOutcome::Status::kExit, 2, "--seat: " + error};
    options.seats.push_back(seat);
  }
  // An empty --library string means not given, so the optional stays unset.
  if (!arguments.library.empty()) options.library = std::filesystem::path(arguments.library);
  // The player count is set from the seats before config_error checks the game as a whole.
  options.game.players = static_cast<int>(options.seats.size());
  const std::string error = config_error(options.game);
  if (!error.empty()) return {ParseOutcome::Status::kExit, 2, error};
  return {};
}

}  // namespace arena::app

// arena: plays one match between player libraries and built-in bots, shows
// it, and prints the standings. Exit status 0 after a match, 2 for a bad
// command line or a seat that cannot be set up.
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/display.h"
#include "app/options.h"
#include "app/tournament.h"
#include "core/bots.h"
#include "core/errors.h"
#include "core/library_seats.h"
#include "core/match.h"
#include "core/match_log.h"
#include "core/platform.h"
#include "core/rng.h"
#include "replay/replay_command.h"

namespace {

namespace fs = std::filesystem;
using arena::SetupError;
using arena::app::Options;
using arena::app::SeatSpec;

void print(std::FILE* stream, const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), stream);
  std::fflush(stream);
}

// The library the build made: ../src/ from the arena's folder (the build
// tree), or beside the arena (an installed copy).
fs::path built_library() {
  const fs::path dir = arena::platform::executable_directory();
  const char* name = arena::platform::library_file_name();
  const fs::path candidates[] = {dir.parent_path() / "src" / name, dir / name};
  std::error_code error;
  for (const fs::path& c : candidates) {
    if (fs::is_regular_file(c, error)) return c.lexically_normal();
  }
  throw SetupError("the built library was not found (looked for '" + candidates[0].lexically_normal().string() +
                   "' and '" + candidates[1].string() + "'); build the ia target or give --library");
}

fs::path trace_folder(const Options& options) {
  fs::path dir;
  if (options.trace_dir) {
    dir = *options.trace_dir;
  } else {
    std::error_code error;
    dir = fs::temp_directory_path(error);
    if (error) dir = fs::current_path();
    dir /= "arena-traces";
  }
  std::error_code error;
  fs::create_directories(dir, error);
  if (error || !fs::is_directory(dir)) {
    throw SetupError("cannot create the trace folder '" + dir.string() + "'" +
                     (error ? ": " + error.message() : std::string()));
  }
  return dir;
}

int run(const Options& options) {
  std::optional<fs::path> default_library = options.library;
  bool libraries = false;
  for (const SeatSpec& s : options.seats) {
    if (s.kind == SeatSpec::Kind::kDefaultLibrary && !default_library) default_library = built_library();
    libraries = libraries || s.kind != SeatSpec::Kind::kBot;
  }
  const fs::path traces = libraries ? trace_folder(options) : fs::path();

  std::vector<std::unique_ptr<arena::Seat>> seats;
  std::vector<std::string> trace_lines;
  for (std::size_t i = 0; i < options.seats.size(); ++i) {
    const SeatSpec& spec = options.seats[i];
    if (spec.kind == SeatSpec::Kind::kBot) {
      seats.push_back(arena::make_bot(spec.bot, arena::derive_seed(options.game.seed, 1 + i)));
      continue;
    }
    const fs::path library = spec.kind == SeatSpec::Kind::kLibrary ? spec.library : *default_library;
    const fs::path trace = traces / ("seat" + std::to_string(i) + ".txt");
    seats.push_back(arena::make_library_seat(library, trace, arena::app::library_seat_settings(options)));
    trace_lines.push_back("  seat " + std::to_string(i) + ": " + trace.string() + "\n");
  }

  arena::Match match(options.game, std::move(seats));
  std::ofstream log_stream;
  std::unique_ptr<arena::JsonLinesLog> log;
  if (options.log_file) {
    log_stream.open(*options.log_file, std::ios::binary | std::ios::trunc);
    if (!log_stream) throw SetupError("cannot write the match log '" + options.log_file->string() + "'");
    log = std::make_unique<arena::JsonLinesLog>(log_stream);
    match.add_observer(*log);
  }
  std::unique_ptr<arena::replay::ReplayRecorder> replay;
  if (options.replay_file) {
    replay = std::make_unique<arena::replay::ReplayRecorder>(*options.replay_file, traces);
    match.add_observer(*replay);
  }
  std::unique_ptr<arena::MatchObserver> display;
  if (!options.quiet) {
    if (arena::platform::stdout_is_terminal()) {
      display = std::make_unique<arena::app::LiveBoard>(options.delay_ms < 0 ? 80 : options.delay_ms);
    } else {
      display = std::make_unique<arena::app::RoundLines>(options.delay_ms < 0 ? 0 : options.delay_ms);
    }
    match.add_observer(*display);
  }

  const arena::Standings standings = match.run();
  std::string out = "\n" + arena::format_standings(standings);
  if (!trace_lines.empty()) {
    out += "Library output:\n";
    for (const std::string& line : trace_lines) out += line;
  }
  if (options.log_file) out += "Match log: " + options.log_file->string() + "\n";
  if (replay) {
    replay->write();
    out += "Replay: " + options.replay_file->string() + "\n";
  }
  print(stdout, out);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::string_view(argv[1]) == "tournament") return arena::app::tournament_main(argc - 1, argv + 1);
  if (argc > 1 && std::string_view(argv[1]) == "replay") return arena::replay::replay_main(argc - 1, argv + 1);
  Options options;
  const auto outcome = arena::app::parse_options(argc, argv, options);
  if (outcome.status == arena::app::ParseOutcome::Status::kExit) {
    if (outcome.exit_code == 0) {
      print(stdout, outcome.message);
    } else {
      print(stderr, "arena: error: " + outcome.message + "\n");
    }
    return outcome.exit_code;
  }
  try {
    return run(options);
  } catch (const SetupError& e) {
    print(stderr, std::string("arena: error: ") + e.what() + "\n");
    return 2;
  } catch (const std::exception& e) {
    print(stderr, std::string("arena: internal error: ") + e.what() + "\n");
    return 1;
  }
}

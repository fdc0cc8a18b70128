#include "commands/match/match_command.h"

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "commands/common/built_library.h"
#include "commands/common/command_runner.h"
#include "commands/common/trace_folder.h"
#include "commands/match/display.h"
#include "commands/match/match_options.h"
#include "commands/replay/replay_command.h"
#include "hosting/library_seats.h"
#include "hosting/platform.h"
#include "rules/bots.h"
#include "rules/errors.h"
#include "rules/match.h"
#include "rules/match_log.h"
#include "rules/rng.h"
#include "rules/printable.h"

namespace {

namespace fs = std::filesystem;
using arena::SetupError;
using arena::app::built_library_file;
using arena::app::Options;
using arena::app::print;
using arena::app::SeatSpec;

int run(const Options& options) {
  std::optional<fs::path> default_library = options.library;
  bool libraries = false;
  for (const SeatSpec& s : options.seats) {
    if (s.kind == SeatSpec::Kind::kDefaultLibrary && !default_library) default_library = built_library_file();
    libraries = libraries || s.kind != SeatSpec::Kind::kBot;
  }
  const fs::path traces = libraries ? arena::app::create_trace_folder(options.trace_dir, "arena-traces") : fs::path();

  std::vector<std::unique_ptr<arena::Seat>> seats;
  std::vector<std::string> trace_lines;
  for (std::size_t i = 0; i < options.seats.size(); ++i) {
    const SeatSpec& wanted = options.seats[i];
    if (wanted.kind == SeatSpec::Kind::kBot) {
      seats.push_back(arena::make_bot(wanted.bot, arena::derive_seed(options.game.seed, 1 + i)));
      continue;
    }
    const fs::path library = wanted.kind == SeatSpec::Kind::kLibrary ? wanted.library : *default_library;
    const fs::path trace = traces / ("seat" + std::to_string(i) + ".txt");
    seats.push_back(arena::make_library_seat(library, trace, arena::app::library_seat_settings(options)));
    trace_lines.push_back("  seat " + std::to_string(i) + ": " + arena::printable(trace.string()) + "\n");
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
  if (options.log_file) out += "Match log: " + arena::printable(options.log_file->string()) + "\n";
  if (replay) {
    replay->write();
    out += "Replay: " + arena::printable(options.replay_file->string()) + "\n";
  }
  print(stdout, out);
  return 0;
}

}  // namespace

int arena::app::match_main(int argc, char** argv) {
  Options options;
  const auto parsed = arena::app::parse_options(argc, argv, options);
  return arena::app::run_command(parsed, [&] { return run(options); });
}

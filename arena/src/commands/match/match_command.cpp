/*
 * Runs one match from the parsed options. It first refuses setups that cannot work: human seats
 * without a terminal, or a log or replay path that would overwrite a library. It then builds the
 * seats, the trace folder and a display, and hands the live view to every human seat. The match
 * log, replay recorder and display are added as observers, and rounds are played until the match
 * ends or a stop is requested. The screen is always restored before anything is printed; after a
 * signal the run throws Interrupted so match_main ends by that signal instead of printing the
 * standings.
 */
#include "commands/match/match_command.h"

#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "commands/common/command_runner.h"
#include "commands/common/output_files.h"
#include "commands/common/seat_factory.h"
#include "commands/common/trace_folder.h"
#include "commands/match/display.h"
#include "commands/match/human_seat.h"
#include "commands/match/live_view.h"
#include "commands/match/match_options.h"
#include "commands/match/stop_request.h"
#include "commands/replay/replay_command.h"
#include "commands/terminal/terminal.h"
#include "hosting/platform.h"
#include "rules/errors.h"
#include "rules/match.h"
#include "rules/match_log.h"
#include "rules/printable.h"

namespace {

namespace fs = std::filesystem;
using arena::SetupError;
using arena::app::Options;
using arena::app::print;
using arena::app::SeatChoice;

// SIGINT or SIGTERM stopped the match; thrown once the screen is restored so
// the seats are cleaned up before the program ends by that signal.
struct Interrupted {
  // The signal number that match_main passes on when it ends the program.
  int signal;
};

// A human seat plays on the terminal it is started from, so it needs both
// ends of it.
void check_human_terminal(const Options& options) {
  for (const SeatChoice& s : options.seats) {
    if (s.kind != SeatChoice::Kind::kHuman) continue;
    if (!arena::terminal::stdin_is_terminal()) {
      throw SetupError("--seat human: standard input is not a terminal (the human plays from the keyboard)");
    }
    if (!arena::terminal::stdout_is_terminal()) {
      throw SetupError("--seat human: standard output is not a terminal (the human needs to see the board)");
    }
    // The checks don't depend on which seat is human, so the first human seat settles it.
    return;
  }
}

// Refuses a match log or replay page that would overwrite a library file.
void refuse_outputs_over_libraries(const Options& options, const arena::app::SeatFactory& factory) {
  std::vector<arena::app::NamedFile> inputs;
  for (const SeatChoice& s : options.seats) {
    if (arena::app::is_library(s)) inputs.push_back({"the library", factory.library_file(s)});
  }
  std::vector<arena::app::NamedFile> outputs;
  if (options.log_file) outputs.push_back({"--log", *options.log_file});
  if (options.replay_file) outputs.push_back({"--replay", *options.replay_file});
  arena::app::refuse_outputs_over_inputs(inputs, outputs);
}

// What shows the match: the live view on a terminal (always with a human
// seat, who must see the board), or a line per round.
struct MatchDisplay {
  arena::app::StopRequest stop;
  std::optional<arena::terminal::Screen> screen;
  std::unique_ptr<arena::app::LiveView> live_view;
  std::unique_ptr<arena::MatchObserver> round_lines;
};

void open_display(const Options& options, bool humans, MatchDisplay& display) {
  // Human seats force the live view even with --quiet. Quiet without humans gets no display at
  // all.
  if (humans || (!options.quiet && arena::terminal::stdout_is_terminal())) {
    // The screen reads keys only when standard input is a terminal; the live view shows "Keys:
    // none" otherwise.
    display.screen.emplace(arena::terminal::stdin_is_terminal());
    const bool colour = arena::terminal::colour_wanted();
    display.live_view = std::make_unique<arena::app::LiveView>(*display.screen, display.stop,
                                                               options.delay_ms < 0 ? 80 : options.delay_ms, colour);
  } else if (!options.quiet) {
    display.round_lines = std::make_unique<arena::app::RoundLines>(options.delay_ms < 0 ? 0 : options.delay_ms);
  }
}

std::optional<std::chrono::milliseconds> human_time_limit(const Options& options) {
  if (options.human_time_limit_s <= 0) return std::nullopt;
  // Seconds become rounded milliseconds, e.g. 2.5 becomes 2500; parsing limits the value to 1 to
  // 86400 seconds.
  return std::chrono::milliseconds(static_cast<long long>(std::lround(options.human_time_limit_s * 1000.0)));
}

std::vector<std::string> library_trace_lines(const Options& options, const arena::app::TraceFolder& traces) {
  std::vector<std::string> lines;
  for (std::size_t i = 0; i < options.seats.size(); ++i) {
    if (!arena::app::is_library(options.seats[i])) continue;
    // Seat numbers are positions in options.seats, matching the seat<k>.txt file names of the
    // trace folder.
    lines.push_back("  seat " + std::to_string(i) + ": " +
                    arena::printable(arena::app::seat_trace_file(traces.path(), i).string()) + "\n");
  }
  return lines;
}

std::unique_ptr<arena::JsonLinesLog> open_match_log(const Options& options, std::ofstream& stream) {
  if (!options.log_file) return nullptr;
  // Cleared so that any value errno holds after a failed open comes from this open.
  errno = 0;
  // The stream is the caller's and must outlive the returned log, which writes into it.
  stream.open(*options.log_file, std::ios::binary | std::ios::trunc);
  if (!stream) throw SetupError(arena::app::file_error("cannot write the match log", *options.log_file));
  return std::make_unique<arena::JsonLinesLog>(stream);
}

int run(const Options& options) {
  arena::app::SeatFactory factory = arena::app::SeatFactory::from_options(options);
  bool humans = false;
  for (const SeatChoice& s : options.seats) humans = humans || s.kind == SeatChoice::Kind::kHuman;
  check_human_terminal(options);
  refuse_outputs_over_libraries(options, factory);
  // The run's own private folder goes after the match unless --keep-traces.
  const arena::app::TraceFolder traces =
      factory.has_libraries() ? arena::app::TraceFolder(options.trace_dir, "arena-traces-", options.keep_traces)
                              : arena::app::TraceFolder();

  // Declared before the match, so it is destroyed after the seats and observers that hold
  // references to its screen, live view and stop flag.
  MatchDisplay display;
  open_display(options, humans, display);
  if (display.live_view) {
    factory.set_human_seats([&display, limit = human_time_limit(options)] {
      return std::make_unique<arena::app::HumanSeat>(*display.screen, *display.live_view, display.stop, limit);
    });
  }

  std::vector<std::unique_ptr<arena::Seat>> seats = factory.make(options.game.seed, traces.path());
  const std::vector<std::string> trace_lines = library_trace_lines(options, traces);

  arena::Match match(options.game, std::move(seats));
  std::ofstream log_stream;
  const std::unique_ptr<arena::JsonLinesLog> log = open_match_log(options, log_stream);
  if (log) match.add_observer(*log);
  std::unique_ptr<arena::replay::ReplayRecorder> replay;
  if (options.replay_file) {
    replay = std::make_unique<arena::replay::ReplayRecorder>(*options.replay_file, traces.path());
    match.add_observer(*replay);
  }
  if (display.live_view) match.add_observer(*display.live_view);
  if (display.round_lines) match.add_observer(*display.round_lines);

  match.start();
  // The stop flag is checked before each round, so q or a signal takes effect after the round
  // being played.
  while (!display.stop.requested && match.play_round()) {
  }
  // Called even after a stop, so the standings cover the rounds played so far.
  const arena::Standings standings = match.finish();
  display.screen.reset();  // back to the normal screen before anything is printed
  if (display.stop.interrupted) {
    // Falls back to SIGINT when the interrupt came in as a key rather than a recorded signal.
    throw Interrupted{arena::terminal::stop_signal() != 0 ? arena::terminal::stop_signal() : SIGINT};
  }

  std::string out = "\n";
  if (display.stop.requested) {
    out += "Stopped after round " + std::to_string(standings.rounds) + " (q); the standings so far:\n";
  }
  out += arena::format_standings(standings);
  // Trace paths are only worth printing when the folder is kept.
  if (!trace_lines.empty() && traces.kept()) {
    out += "Library output:\n";
    for (const std::string& line : trace_lines) out += line;
  }
  if (options.log_file) out += "Match log: " + arena::printable(options.log_file->string()) + "\n";
  if (replay) {
    // Written after the match has finished, so the page holds every round played.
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
  try {
    return arena::app::run_command(parsed, [&] { return run(options); });
  } catch (const Interrupted& interrupted) {
    // Interrupted is caught outside run_command, so it is not reported as an internal error.
    arena::terminal::end_by_signal(interrupted.signal);
  }
}

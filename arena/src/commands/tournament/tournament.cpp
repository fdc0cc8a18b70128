#include <cerrno>
#include "commands/tournament/tournament.h"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>

#include "commands/common/command_runner.h"
#include "commands/common/seat_factory.h"
#include "commands/common/trace_folder.h"
#include "commands/tournament/progress_bar.h"
#include "commands/tournament/tournament_formats.h"
#include "commands/tournament/tournament_options.h"
#include "commands/tournament/tournament_runner.h"
#include "commands/tournament/tournament_seats.h"
#include "commands/tournament/tournament_table.h"
#include "hosting/platform.h"
#include "rules/errors.h"
#include "rules/printable.h"

namespace arena::app {
namespace {

namespace fs = std::filesystem;

std::string seat_text(const SeatSpec& s) {
  switch (s.kind) {
    case SeatSpec::Kind::kDefaultLibrary: return "ai";
    case SeatSpec::Kind::kLibrary: return "ai:" + printable(s.library.string());
    case SeatSpec::Kind::kHuman: return "human";
    case SeatSpec::Kind::kBot: break;
  }
  return s.bot;
}

// Opened before the first match, so a path that cannot be written stops the
// tournament before it costs anything.
std::ofstream open_output(const std::optional<fs::path>& file) {
  std::ofstream out;
  if (!file) return out;
  errno = 0;
  out.open(*file, std::ios::binary | std::ios::trunc);
  if (!out) throw SetupError(file_error("cannot write", *file));
  return out;
}

void write_output(std::ofstream& out, const std::optional<fs::path>& file, const std::string& text) {
  if (!file) return;
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  errno = 0;
  out.close();
  if (!out) throw SetupError(file_error("cannot write", *file));
}

std::string plan_line(const TournamentOptions& o, bool libraries) {
  std::string seats;
  for (const SeatSpec& s : o.seats) seats += (seats.empty() ? "" : ",") + seat_text(s);
  std::string line = "Tournament: " + std::to_string(o.matches) + " matches of " + seats + " on " +
                     std::to_string(o.game.height) + " x " + std::to_string(o.game.width) + ", " +
                     std::to_string(o.game.round_limit) + " rounds at most, seeds " + std::to_string(o.game.seed) +
                     " to " + std::to_string(match_seed(o.game.seed, o.matches - 1)) + ", " +
                     std::to_string(o.jobs) + " jobs";
  if (libraries) line += o.in_process ? ", libraries in this process" : ", libraries in child processes";
  return line + "\n";
}

int run(const TournamentOptions& options) {
  SeatFactory factory = SeatFactory::from_options(options);
  const bool libraries = factory.has_libraries();
  std::ofstream csv = open_output(options.csv_file);
  std::ofstream json = open_output(options.json_file);
  // The tournament's own folder goes when it ends, even after a failed
  // match, unless the traces are kept.
  const TraceFolder traces =
      libraries ? TraceFolder(options.trace_dir, "arena-tournament-" + std::to_string(platform::process_id()),
                              !options.trace_dir && !options.keep_traces)
                : TraceFolder();
  const TournamentSeats seats(std::move(factory), traces.path(), options.keep_traces);

  // Nothing goes to standard output while matches run: an in-process library
  // seat's call points it at its trace file for a moment. The progress bar
  // uses stderr.
  if (!options.quiet) print(stdout, plan_line(options, libraries));
  std::optional<ProgressBar> bar;
  if (!options.quiet) bar.emplace(stderr, options.matches);
  TournamentHooks hooks;
  hooks.make_seats = [&](int index, std::uint64_t seed) { return seats.make(index, seed); };
  hooks.match_done = [&](int index) { seats.match_done(index); };
  hooks.progress = [&](int done) {
    if (bar) bar->update(done);
  };
  const auto begin = std::chrono::steady_clock::now();
  std::vector<Standings> results;
  try {
    results = play_tournament(TournamentPlan{options.game, options.matches, options.jobs}, hooks);
  } catch (...) {
    if (bar) bar->finish();
    throw;
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
  if (bar) bar->finish();

  TournamentTable table;
  for (const Standings& s : results) table.add(s);
  write_output(csv, options.csv_file, table_csv(table));
  write_output(json, options.json_file, table_json(table));
  std::string out = format_table(table);
  if (!options.quiet) {
    char timing[96];
    std::snprintf(timing, sizeof timing, "Played in %.2f s (%.1f matches/s)\n", seconds,
                  static_cast<double>(options.matches) / seconds);
    out = "\n" + out + timing;
    if (libraries && options.keep_traces) out += "Library output: " + printable(traces.path().string()) + "/match-<i>/\n";
    if (options.csv_file) out += "CSV: " + printable(options.csv_file->string()) + "\n";
    if (options.json_file) out += "JSON: " + printable(options.json_file->string()) + "\n";
  }
  print(stdout, out);
  return 0;
}

}  // namespace

int tournament_main(int argc, char** argv) {
  TournamentOptions options;
  const ParseOutcome parsed = parse_tournament_options(argc, argv, options);
  return run_command(parsed, [&] { return run(options); });
}

}  // namespace arena::app

/*
 * Runs `arena tournament`. It parses the options, builds a JudgedRun, and opens the CSV and JSON
 * outputs before play. It then prints the plan and plays the matches under a progress bar. From
 * all records, read back and newly played, it builds the results table and statistics. These are
 * written as the results file's summary, the CSV, the JSON, and the text on stdout. On a
 * distributed worker rank the file options are dropped and the function returns 0 right after
 * playing. A run that ends short of its plan exits with 130 and says how to resume.
 */
#include "commands/tournament/tournament.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>

#include "commands/common/command_runner.h"
#include "commands/distributed/distribution.h"
#include "commands/tournament/judged_run.h"
#include "commands/tournament/progress_bar.h"
#include "commands/tournament/tournament_formats.h"
#include "commands/tournament/tournament_options.h"
#include "commands/tournament/tournament_runner.h"
#include "commands/tournament/tournament_statistics.h"
#include "commands/tournament/tournament_table.h"
#include "rules/errors.h"
#include "rules/printable.h"

namespace arena::app {
namespace {

namespace fs = std::filesystem;

// The exit status of a run stopped by Ctrl-C, as a shell reports one.
constexpr int kInterrupted = 130;

// Opened before the first match, so a path that cannot be written stops the
// tournament before it costs anything.
std::ofstream open_output(const std::optional<fs::path>& file) {
  std::ofstream out;
  // With no path the stream stays unopened, and write_output then skips it.
  if (!file) return out;
  // errno is cleared first so a value left by earlier calls is not taken as this open's cause.
  errno = 0;
  out.open(*file, std::ios::binary | std::ios::trunc);
  if (!out) throw SetupError(file_error("cannot write", *file));
  return out;
}

void write_output(std::ofstream& out, const std::optional<fs::path>& file, const std::string& text) {
  if (!file) return;
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  errno = 0;
  // Closing flushes the buffered text, so a write failure such as a full disk shows in the
  // stream's state here.
  out.close();
  if (!out) throw SetupError(file_error("cannot write", *file));
}

std::string plan_line(const TournamentOptions& o, const JudgedRun& run) {
  std::string seats;
  for (const std::string& name : run.player_names()) seats += (seats.empty() ? "" : ", ") + printable(name);
  const int k = rotations(o);
  // Each seed is played once per rotation: 120 planned matches in 3 rotations gives 40 seeds.
  const int groups = run.planned() / k;
  std::string line = "Tournament: " + std::to_string(run.planned()) + " matches of " + seats + " on " +
                     std::to_string(o.game.height) + " x " + std::to_string(o.game.width) + ", " +
                     std::to_string(o.game.round_limit) + " rounds at most, seeds " + std::to_string(o.game.seed) +
                     " to " + std::to_string(run.seed_of(run.planned() - 1));
  if (k > 1) line += " (" + std::to_string(groups) + " seeds in " + std::to_string(k) + " rotations)";
  line += ", " + std::to_string(o.jobs) + " jobs";
  if (run.has_libraries()) line += o.in_process ? ", libraries in this process" : ", libraries in child processes";
  line += "\n";
  if (run.resumed() > 0) {
    line +=
        "Resumed: " + std::to_string(run.resumed()) + " matches read back from " + run.results_path()->string() + "\n";
  }
  return line;
}

JudgedRunSettings judged_run_settings(const TournamentOptions& options) {
  JudgedRunSettings settings;
  settings.command = "tournament";
  settings.planned = planned_matches(options);
  settings.rotations = rotations(options);
  settings.jobs = options.jobs;
  settings.keep_traces = options.keep_traces;
  settings.results_file = options.results_file;
  settings.resume_file = options.resume_file;
  settings.logs_dir = options.logs_dir;
  if (options.csv_file) settings.other_outputs.push_back({"--csv", *options.csv_file});
  if (options.json_file) settings.other_outputs.push_back({"--json", *options.json_file});
  return settings;
}

// Plays the run's matches with a progress bar on stderr; the seconds taken.
double play_with_progress(JudgedRun& run, bool quiet) {
  std::optional<ProgressBar> bar;
  if (!quiet) bar.emplace(stderr, run.planned());
  const auto begin = std::chrono::steady_clock::now();
  try {
    run.play(nullptr, nullptr, [&](int recorded) {
      // The bar's total is the planned count, so the count passed here is measured against it.
      if (bar) bar->update(recorded);
    });
  } catch (...) {
    // On an error the bar's line is blanked before the exception goes on, so the error message
    // starts on a clean line.
    if (bar) bar->finish();
    throw;
  }
  // Only play is timed; setup before play_with_progress is not counted.
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
  if (bar) bar->finish();
  return seconds;
}

// The timing and where each output went.
std::string closing_lines(const TournamentOptions& options, const JudgedRun& run, std::size_t recorded,
                          double seconds) {
  // Matches read back were not played now, so the rate counts only this run's: 100 recorded, 40 of
  // them resumed, over 6 s gives 10.0 matches/s.
  const int played = static_cast<int>(recorded) - run.resumed();
  char timing[96];
  std::snprintf(timing, sizeof timing, "Played in %.2f s (%.1f matches/s)\n", seconds,
                seconds > 0 ? static_cast<double>(played) / seconds : 0.0);
  std::string out = timing;
  // Library output is pointed to only when traces were kept and no logs directory was given.
  if (run.has_libraries() && run.traces().kept() && !options.logs_dir) {
    out += "Library output: " + printable(run.traces().path().string()) + "/match-<i>/\n";
  }
  if (options.logs_dir) out += "Match logs: " + printable(options.logs_dir->string()) + "/match-<i>/log.jsonl\n";
  if (run.results_path()) out += "Results: " + printable(run.results_path()->string()) + "\n";
  if (options.csv_file) out += "CSV: " + printable(options.csv_file->string()) + "\n";
  if (options.json_file) out += "JSON: " + printable(options.json_file->string()) + "\n";
  return out;
}

int run(const TournamentOptions& given) {
  // Under mpirun the files are rank 0's; the other ranks only play.
  TournamentOptions options = given;
  if (distributed::is_worker_rank()) {
    // With these paths reset, open_output and write_output do nothing on a worker rank.
    options.csv_file.reset();
    options.json_file.reset();
  }
  const JudgedRunSettings settings = judged_run_settings(options);
  JudgedRun run(options, settings);
  std::ofstream csv = open_output(options.csv_file);
  std::ofstream json = open_output(options.json_file);

  // Nothing goes to standard output while matches run: an in-process library
  // seat's call points it at its trace file for a moment. The progress bar
  // uses stderr.
  if (!options.quiet) print(stdout, plan_line(options, run));
  const double seconds = play_with_progress(run, options.quiet);
  // A worker rank has played its share; the table and records are rank 0's.
  if (distributed::is_worker_rank()) return 0;

  const std::vector<MatchRecord> records = run.records();
  TournamentTable table;
  for (const MatchRecord& r : records) table.add(r);
  // Statistics are grouped by seed only when there are several rotations.
  const TournamentStatistics statistics = compute_statistics(records, run.player_names(), settings.rotations > 1);
  // Resumed records count here, so a resumed run that plays the rest is complete.
  const bool complete = static_cast<int>(records.size()) == run.planned();
  // The summary is written whether or not the run finished, with "complete" and "interrupted"
  // saying which.
  run.write_summary({{"type", "summary"},
                     {"matches", records.size()},
                     {"planned", run.planned()},
                     {"complete", complete},
                     {"interrupted", run.interrupted()},
                     {"table", table_json_value(table, statistics)}});
  write_output(csv, options.csv_file, table_csv(table, statistics));
  write_output(json, options.json_file, table_json(table, statistics));
  std::string out = format_table(table) + format_statistics(statistics);
  // Quiet mode still prints the table and statistics; it leaves out only the blank lines, the
  // timing and the output paths.
  if (!options.quiet) out = "\n" + out + "\n" + closing_lines(options, run, records.size(), seconds);
  if (!complete) {
    out += "Interrupted after " + std::to_string(records.size()) + " of " + std::to_string(run.planned()) + " matches";
    // The resume hint appears only when a results file was written, since --resume needs one.
    out += run.results_path() ? "; the same command with --resume " + run.results_path()->string() + " plays the rest\n"
                              : "\n";
  }
  print(stdout, out);
  // An incomplete run exits with the shell's Ctrl-C status, even when printing succeeded.
  return complete ? 0 : kInterrupted;
}

}  // namespace

int tournament_main(int argc, char** argv) {
  TournamentOptions options;
  const ParseOutcome parsed = parse_tournament_options(argc, argv, options);
  return run_command(parsed, [&] { return run(options); });
}

}  // namespace arena::app

/*
 * Parses the command line of the tournament subcommand into TournamentOptions, then checks
 * combinations that the parser alone cannot. The shared seat, seed, board and library options come
 * from the common helpers, and this function adds the match count, jobs, output files and flags.
 * parse_game_command_line runs the actual parse. After a successful parse, the function rejects
 * human seats, a first seed whose groups of board seeds would run past the 64-bit maximum, and
 * pairs of exclusive options. Only then does it copy the non-empty path strings into the optional
 * paths.
 */
#include "commands/tournament/tournament_options.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cstdint>
#include <thread>

namespace arena::app {

// With --rotate, a group holds one match per seat, and at least one even with no seats, so two
// seats give 2 and four give 4. Without --rotate, each seed is a group of one.
int rotations(const TournamentOptions& options) {
  return options.rotate ? std::max(1, static_cast<int>(options.seats.size())) : 1;
}

int planned_matches(const TournamentOptions& options) {
  const int k = rotations(options);
  // Rounds up to a multiple of k. For example, 10 matches with four seats rotated give (10 + 3) /
  // 4 = 3 groups, times 4, so 12 matches are played.
  return (options.matches + k - 1) / k * k;
}

ParseOutcome parse_tournament_options(int argc, const char* const* argv, TournamentOptions& options) {
  CLI::App app{
      "Plays many seeded matches between the same seats, on several threads, and prints a results table per "
      "kind of seat.\nMatch i is played with seed SEED + i: `arena --seed SEED+i` with the same seats and options "
      "plays exactly the same match, library seats included (each library's generator is reseeded from the "
      "match seed after init_ia), unless --library-seed clock, or --in-process with more than one job (the "
      "libraries of a process then share one generator across the threads)."};
  app.name("arena tournament");
  // The jobs default is stored before the option is declared so that capture_default_str shows the
  // core count. hardware_concurrency may return 0, hence the floor of 1.
  options.jobs = static_cast<int>(std::max(1U, std::thread::hardware_concurrency()));
  SeatArguments seat_arguments;
  // The path options are read as strings first, so an option that is not given leaves the matching
  // optional path unset.
  std::string csv;
  std::string json;
  std::string traces;
  // g aliases options.game, so the seed and board helpers write straight into the options.
  GameConfig& g = options.game;
  add_seat_options(app, seat_arguments, "Library file for the plain 'ai' seats [default: the built one]");
  app.add_option("-n,--matches", options.matches, "Number of matches")
      ->check(CLI::Range(1, 1000000))
      ->capture_default_str();
  app.add_option("-j,--jobs", options.jobs, "Matches played at the same time, one thread each")
      ->check(CLI::Range(1, 256))
      ->capture_default_str();
  add_seed_option(app, g.seed, "Seed of the first match");
  add_board_size_options(app, g);
  add_board_fill_options(app, g);
  app.add_option("--csv", csv, "Write the results table to this file as CSV")->type_name("FILE");
  app.add_option("--json", json, "Write the results table to this file as JSON")->type_name("FILE");
  app.add_option("-t,--traces", traces,
                 "Folder for the libraries' output, a subfolder match-<i> per match [default: a new folder in "
                 "the temporary folder]")
      ->type_name("DIR");
  app.add_flag("--keep-traces", options.keep_traces,
               "Keep the libraries' output (by default each match's is removed once it is over)");
  app.add_flag("-q,--quiet", options.quiet, "Print only the results table, without the progress bar");
  app.add_flag("--rotate", options.rotate,
               "Play every board seed in every rotation of the seat order (both orders for two seats, four "
               "rotations for four): match i has seed SEED + i / seats and its seats turned by i mod seats; -n is "
               "rounded up to whole groups, and the Elo errors are computed over the groups");
  std::string results;
  std::string resume;
  std::string logs;
  app.add_option("--results", results,
                 "Write every match's record to this file as it ends (JSON lines: a header, a record per match, "
                 "a summary); the tables are computed from the records")
      ->type_name("FILE");
  app.add_option("--resume", resume,
                 "Continue the run whose results file this is (give the same options): its matches are read back, "
                 "the missing ones played and written on to it")
      ->type_name("FILE");
  app.add_option("--logs", logs,
                 "Keep each match's log and library traces in DIR/match-<i>/ (log.jsonl, seat<k>.txt), for "
                 "'arena replay DIR/match-<i>/log.jsonl'")
      ->type_name("DIR");
  app.add_flag("--in-process", options.in_process,
               "Load the libraries in the arena's own process instead of one child process per library seat: "
               "faster, but with no protection at all (no sandbox, no limits: a crash or a hang of a library "
               "stops the arena, and a hostile library has the arena's rights), and their calls take turns "
               "across the threads");
  add_library_limit_options(app, options);

  ParseOutcome parsed = parse_game_command_line(app, argc, argv, seat_arguments, options);
  // Help, version and parse errors are returned unchanged, skipping the checks below.
  if (parsed.status != ParseOutcome::Status::kRun) return parsed;
  for (const SeatChoice& seat : options.seats) {
    if (seat.kind == SeatChoice::Kind::kHuman) {
      return {ParseOutcome::Status::kExit, 2, "--seat human: a tournament plays without anyone at the keyboard"};
    }
  }
  // groups is the count of distinct board seeds, since every rotation within a group shares one
  // seed.
  const int groups = planned_matches(options) / rotations(options);
  // The last group's seed is seed + groups - 1, so for example 5 groups need seed <= UINT64_MAX -
  // 4. The test is written as a subtraction so that the test itself cannot overflow.
  if (g.seed > UINT64_MAX - static_cast<std::uint64_t>(groups - 1)) {
    return {ParseOutcome::Status::kExit, 2,
            "--seed: the seeds of " + std::to_string(groups) + " boards from " + std::to_string(g.seed) + " run past " +
                std::to_string(UINT64_MAX)};
  }
  if (!results.empty() && !resume.empty()) {
    return {ParseOutcome::Status::kExit, 2, "--results and --resume: give one (--resume writes on to its file)"};
  }
  if (!logs.empty() && !traces.empty()) {
    return {ParseOutcome::Status::kExit, 2, "--logs and --traces: give one (--logs keeps the traces too)"};
  }
  // Only non-empty strings become paths, so an empty option value counts as not given.
  if (!results.empty()) options.results_file = std::filesystem::path(results);
  if (!resume.empty()) options.resume_file = std::filesystem::path(resume);
  if (!logs.empty()) options.logs_dir = std::filesystem::path(logs);
  if (!csv.empty()) options.csv_file = std::filesystem::path(csv);
  if (!json.empty()) options.json_file = std::filesystem::path(json);
  if (!traces.empty()) options.trace_dir = std::filesystem::path(traces);
  return parsed;
}

}  // namespace arena::app

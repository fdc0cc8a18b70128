// `arena compare A B`: A and B meet in every match, the seats rotated over
// each board seed, opponents filling the other seats; B's score against A
// over the groups gives the Elo difference and, with --sprt, a sequential
// test that stops the run as soon as it decides.
#include "commands/compare/compare.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>

#include "commands/common/built_library.h"
#include "commands/common/command_runner.h"
#include "commands/compare/comparison.h"
#include "commands/distributed/distribution.h"
#include "commands/tournament/judged_run.h"
#include "commands/tournament/progress_bar.h"
#include "judging/sprt.h"
#include "rules/errors.h"

namespace arena::app {
namespace {

// The exit status when a run is interrupted before a verdict: the shell's usual status for a
// process ended by SIGINT (128 + 2).
constexpr int kInterrupted = 130;

// A, B and the opponents are kept as typed; parse_compare_options parses them into `seats` in that
// order: A at index 0, B at 1, opponents after.
struct CompareOptions : GameOptions {
  std::string a;
  std::string b;
  std::vector<std::string> opponents;
  std::optional<judging::SprtParameters> sprt;
  int max_matches = 2000;
  int jobs = 1;
  bool progress = false;
  bool quiet = false;
  bool keep_traces = false;
  std::optional<std::filesystem::path> results_file;
  std::optional<std::filesystem::path> resume_file;
  std::optional<std::filesystem::path> logs_dir;
};

// A short label: the NAME if one was given, else the bot name, "ai", or "ai:" with only the file
// name of the path. set_apart_a_and_b builds its "A=" and "B=" names from it.
std::string display_name(const SeatChoice& s) {
  if (!s.name.empty()) return s.name;
  if (s.kind == SeatChoice::Kind::kBot) return s.bot;
  return s.kind == SeatChoice::Kind::kDefaultLibrary ? "ai" : "ai:" + s.library.filename().string();
}

// Matches per board seed: every rotation of the seats; with opponents, every
// rotation of A before B and of B before A, as a cyclic turn alone would
// always seat B right after A.
int group_size(std::size_t seats) { return seats <= 2 ? static_cast<int>(seats) : 2 * static_cast<int>(seats); }

// The generic options are parsed first. The seats are then rebuilt from A, B and the opponents,
// followed by the checks that depend on the seat count: rounding to whole groups and the seed
// range. Every problem returns kExit with status 2 and a one-line message.
ParseOutcome parse_compare_options(int argc, const char* const* argv, CompareOptions& options) {
  CLI::App app{
      "Tells whether B is stronger than A: they meet in every match, each board seed played in every rotation "
      "of the seats (with opponents, of A before B and of B before A), opponents in the other seats. B's score against "
      "A over the groups of one seed gives the "
      "Elo difference with its 95 % error; --sprt stops as soon as a sequential test decides.\n"
      "Ends with one verdict line: 'H1 accepted' (B is stronger by at least elo1), 'H0 accepted', or "
      "'no verdict after N matches' (without --sprt: 'B ... is stronger', 'A ... is stronger' when the 95 % "
      "interval leaves out 0)."};
  app.name("arena compare");
  // hardware_concurrency may return 0, so at least one job is the default.
  options.jobs = static_cast<int>(std::max(1U, std::thread::hardware_concurrency()));
  app.add_option("A", options.a, "The reference player: ai, ai:PATH, ai:NAME=PATH or a bot")
      ->required()
      ->type_name("SEAT");
  app.add_option("B", options.b, "The player that may be stronger")->required()->type_name("SEAT");
  app.add_option("--opponents", options.opponents,
                 "Players in the other seats, 0 to 2 of them (repeat, or separate with commas) [default: none]")
      ->delimiter(',')
      ->type_name("SEAT");
  // --sprt may be given without a value (expected(0, 1)). The text then stays empty, so the test
  // is switched on by app.count below rather than by the text.
  std::string sprt;
  app.add_option("--sprt", sprt,
                 "A sequential test over the groups, between B - A = elo0 (H0) and elo1 (H1), with error chances "
                 "alpha and beta: any of the keys, e.g. elo0=0,elo1=5,alpha=0.05,beta=0.05 (the defaults)")
      ->type_name("TEST")
      ->expected(0, 1)
      ->default_str("");
  app.add_option("-n,--max-matches", options.max_matches,
                 "Matches at most (rounded up to whole groups); without --sprt, the matches played")
      ->check(CLI::Range(1, 10000000))
      ->capture_default_str();
  app.add_option("-j,--jobs", options.jobs, "Matches played at the same time, one thread each")
      ->check(CLI::Range(1, 256))
      ->capture_default_str();
  add_seed_option(app, options.game.seed, "Seed of the first board");
  SeatArguments seat_arguments;  // unused: the seats come from A, B and --opponents
  app.add_option("-l,--library", seat_arguments.library, "Library file of the plain 'ai' [default: the built one]")
      ->type_name("PATH");
  add_board_size_options(app, options.game);
  add_board_fill_options(app, options.game);
  app.add_flag("--progress", options.progress,
               "Show the progress (games, Elo, LLR) on stderr even when it is not a terminal");
  app.add_flag("-q,--quiet", options.quiet, "No progress, only the result and the verdict");
  std::string results;
  std::string resume;
  std::string logs;
  std::string traces;
  app.add_option("--results", results, "Write every match's record to this file (as arena tournament)")
      ->type_name("FILE");
  app.add_option("--resume", resume, "Continue the comparison whose results file this is")->type_name("FILE");
  app.add_option("--logs", logs, "Keep each match's log and traces in DIR/match-<i>/")->type_name("DIR");
  app.add_option("-t,--traces", traces, "Folder for the libraries' output [default: a new private folder]")
      ->type_name("DIR");
  app.add_flag("--keep-traces", options.keep_traces, "Keep the libraries' output");
  app.add_flag("--in-process", options.in_process,
               "Load the libraries in the arena's own process instead of one child process per library seat");
  add_library_limit_options(app, options);

  // No --seat texts are passed on, so whatever seats parse_game_command_line fills in by default
  // are replaced below by A, B and the opponents.
  SeatArguments all;
  all.library = seat_arguments.library;
  // Parsed first, so the seats can be read from A, B and the opponents.
  ParseOutcome parsed = parse_game_command_line(app, argc, argv, all, options);
  if (parsed.status != ParseOutcome::Status::kRun) return parsed;
  // A and B plus two opponents give the four seats a match can hold.
  if (options.opponents.size() > 2) {
    return {ParseOutcome::Status::kExit, 2, "--opponents: at most 2 (a match has 4 seats)"};
  }
  options.seats.clear();
  std::vector<std::string> texts = {options.a, options.b};
  texts.insert(texts.end(), options.opponents.begin(), options.opponents.end());
  for (const std::string& text : texts) {
    SeatChoice seat;
    const std::string error = parse_seat(text, seat);
    if (!error.empty()) return {ParseOutcome::Status::kExit, 2, error};
    if (seat.kind == SeatChoice::Kind::kHuman) {
      return {ParseOutcome::Status::kExit, 2, "human: a comparison plays without anyone at the keyboard"};
    }
    options.seats.push_back(seat);
  }
  if (!seat_arguments.library.empty()) options.library = std::filesystem::path(seat_arguments.library);
  options.game.players = static_cast<int>(options.seats.size());
  // Presence, not text, decides, so a bare --sprt is parsed from the empty string and takes the
  // parser's defaults.
  if (app.count("--sprt") > 0) {
    try {
      options.sprt = judging::parse_sprt_parameters(sprt);
    } catch (const std::invalid_argument& e) {
      return {ParseOutcome::Status::kExit, 2, std::string("--sprt: ") + e.what()};
    }
  }
  // Rounds max_matches up to a multiple of the group size. With one opponent there are 3 seats, so
  // k = 6, and 2000 becomes (2000 + 5) / 6 * 6 = 2004, which is 334 groups. With no opponents, k =
  // 2 and 2000 stays.
  const int k = group_size(options.seats.size());
  options.max_matches = (options.max_matches + k - 1) / k * k;
  const std::uint64_t groups = static_cast<std::uint64_t>(options.max_matches / k);
  // Each group takes its own board seed, from seed to seed + groups - 1, and the last one must not
  // wrap past 2^64 - 1. groups is at least 1 here, so groups - 1 cannot underflow. With 334
  // groups, seed = UINT64_MAX - 333 is the highest seed accepted.
  if (options.game.seed > UINT64_MAX - (groups - 1)) {
    return {ParseOutcome::Status::kExit, 2,
            "--seed: the seeds of " + std::to_string(groups) + " boards from " + std::to_string(options.game.seed) +
                " run past " + std::to_string(UINT64_MAX)};
  }
  // These pairs exclude each other, and the check comes before any path is stored.
  if (!results.empty() && !resume.empty()) return {ParseOutcome::Status::kExit, 2, "--results and --resume: give one"};
  if (!logs.empty() && !traces.empty()) return {ParseOutcome::Status::kExit, 2, "--logs and --traces: give one"};
  if (!results.empty()) options.results_file = std::filesystem::path(results);
  if (!resume.empty()) options.resume_file = std::filesystem::path(resume);
  if (!logs.empty()) options.logs_dir = std::filesystem::path(logs);
  if (!traces.empty()) options.trace_dir = std::filesystem::path(traces);
  return parsed;
}

// A and B are two players even when they are one file or one bot.
void set_apart_a_and_b(CompareOptions& options) {
  // A roster of only A and B counts one player when both name the same bot, the same NAME, or one
  // library file through any path. Both then get "A=" and "B=" names, which make_roster keeps as
  // two distinct players. It may throw SetupError, for example for a missing library file.
  const bool plain_ai = options.seats[0].kind == SeatChoice::Kind::kDefaultLibrary ||
                        options.seats[1].kind == SeatChoice::Kind::kDefaultLibrary;
  const std::optional<std::filesystem::path> library = options.library ? options.library
                                                       : plain_ai      ? std::optional(built_library_file())
                                                                       : std::nullopt;
  const PlayerRoster two = make_roster({options.seats[0], options.seats[1]}, library);
  if (two.players.size() < 2) {
    options.seats[0].name = "A=" + display_name(options.seats[0]);
    options.seats[1].name = "B=" + display_name(options.seats[1]);
  }
}

// rotations is the group size, and mirror is set only with opponents, matching group_size's
// doubling. Without --sprt the "sprt" option is recorded as JSON null.
JudgedRunSettings judged_run_settings(const CompareOptions& options, int group) {
  JudgedRunSettings settings;
  settings.command = "compare";
  settings.planned = options.max_matches;
  settings.rotations = group;
  settings.mirror = options.seats.size() > 2;
  settings.jobs = options.jobs;
  settings.keep_traces = options.keep_traces;
  settings.results_file = options.results_file;
  settings.resume_file = options.resume_file;
  settings.logs_dir = options.logs_dir;
  settings.command_options["sprt"] =
      options.sprt ? nlohmann::ordered_json(judging::format_sprt_parameters(*options.sprt)) : nlohmann::ordered_json();
  return settings;
}

// The comparison's progress line on stderr: redrawn in place on a terminal at
// most four times a second, one line per update elsewhere.
class ProgressLine {
 public:
  // terminal_ is read once, so the choice between in-place redraw and one line per update holds
  // for the whole run.
  ProgressLine(const Comparison& comparison, bool show)
      : comparison_(comparison), show_(show), terminal_(is_terminal(stderr)) {}

  void draw(bool force) {
    if (!show_) return;
    const auto now = std::chrono::steady_clock::now();
    // Unforced draws closer than 250 ms to the last one are dropped; finish forces the last one.
    if (!force && now - last_draw_ < std::chrono::milliseconds(250)) return;
    last_draw_ = now;
    std::string line = comparison_.progress_line();
    if (terminal_) {
      // On a terminal, a line shorter than the one drawn before is padded with spaces so no old
      // characters remain. A 35-character line after a 40-character one gets 5 spaces. drawn_
      // keeps the unpadded length.
      const std::size_t width = line.size();
      if (line.size() < drawn_) line.append(drawn_ - line.size(), ' ');
      drawn_ = width;
      std::fputs(("\r" + line).c_str(), stderr);
    } else {
      std::fputs((line + "\n").c_str(), stderr);
    }
    std::fflush(stderr);
  }

  // The final state is always drawn. A terminal then gets the newline that the '\r' redraws left
  // out.
  void finish() {
    draw(true);
    if (show_ && terminal_) std::fputs("\n", stderr);
  }

 private:
  const Comparison& comparison_;
  bool show_;
  bool terminal_;
  // Starts one second in the past, so the first unforced draw is not throttled.
  std::chrono::steady_clock::time_point last_draw_ = std::chrono::steady_clock::now() - std::chrono::seconds(1);
  std::size_t drawn_ = 0;
};

std::string opening_line(const CompareOptions& options, const JudgedRun& run, int group) {
  // Maps a seat choice to its player's name in the run's roster, so the line shows the names the
  // records use.
  const auto name_of = [&](std::size_t seat) { return run.roster().players[run.roster().player_of_choice[seat]].name; };
  std::string opponents;
  for (std::size_t i = 2; i < options.seats.size(); ++i) opponents += (opponents.empty() ? "" : ", ") + name_of(i);
  return "Compare: A = " + name_of(0) + ", B = " + name_of(1) + (opponents.empty() ? "" : ", opponents " + opponents) +
         "; each seed in " + std::to_string(group) + " seat orders, " + std::to_string(options.max_matches) +
         " matches at most" +
         (options.sprt ? ", SPRT " + judging::format_sprt_parameters(*options.sprt) : std::string()) + ", " +
         std::to_string(options.jobs) + " jobs\n";
}

// "B against A: N games over G groups, W wins, ...; Elo ..., LOS ...[, LLR ...]"
std::string result_line(const Comparison& comparison) {
  const judging::PairCounts c = comparison.counts();
  std::string out = "B against A: " + std::to_string(c.games()) + " games over " + std::to_string(comparison.groups()) +
                    " groups, " + std::to_string(c.wins) + " wins, " + std::to_string(c.draws) + " draws, " +
                    std::to_string(c.losses) + " losses; Elo " + judging::format_estimate(comparison.elo());
  // LOS is printed as a percentage with one decimal, e.g. 0.873 becomes "87.3 %".
  char los[32];
  std::snprintf(los, sizeof los, "%.1f %%", 100.0 * judging::likelihood_of_superiority(c));
  out += ", LOS " + std::string(los);
  // The LLR and its bounds appear only when an SPRT test runs.
  if (const auto test = comparison.sprt()) {
    char llr[96];
    std::snprintf(llr, sizeof llr, ", LLR %.2f (%.2f, %.2f)", test->llr, test->bounds.lower, test->bounds.upper);
    out += llr;
  }
  return out + "\n";
}

// The order matters. The names are settled before the JudgedRun builds its roster, earlier records
// are replayed before any new match, and the verdict is printed only once play returns.
int run(CompareOptions& options) {
  const int k = group_size(options.seats.size());
  // Must run before JudgedRun is made, so that its roster already holds the "A=" and "B=" names.
  set_apart_a_and_b(options);
  JudgedRun run(options, judged_run_settings(options, k));
  const std::string a = run.roster().players[run.roster().player_of_choice[0]].name;
  const std::string b = run.roster().players[run.roster().player_of_choice[1]].name;

  Comparison comparison(a, b, k, options.sprt);
  std::atomic<bool> decided{false};
  // Records from --resume are fed into the comparison first. decided holds what the last add
  // returned, so a resumed run that was already decided plays nothing more.
  for (const MatchRecord& r : run.records()) decided = comparison.add(r);

  if (!options.quiet) print(stdout, opening_line(options, run, k));
  // Shown when not quiet and either --progress was given or stderr is a terminal.
  ProgressLine progress(comparison, !options.quiet && (options.progress || is_terminal(stderr)));
  // Under mpirun rank 0 joins the run even when decided, to stop the others.
  if (!decided || distributed::distributor()) {
    // The first callback feeds each new record into the comparison, the second is the stop test,
    // and the third redraws the throttled progress line. decided is atomic because the stop test
    // reads what the record callback writes.
    run.play([&](const MatchRecord& record) { decided = comparison.add(record); }, [&] { return decided.load(); },
             [&](int) { progress.draw(false); });
  }
  // A worker rank has played its share; the verdict is rank 0's.
  if (distributed::is_worker_rank()) return 0;
  progress.finish();

  std::string out = result_line(comparison);
  // Only an interruption before a verdict counts. A Ctrl-C that comes after the test decided still
  // ends with status 0.
  const bool interrupted = run.interrupted() && !comparison.decided();
  // The summary record is written only when there is a results file, and it follows the match
  // records.
  if (run.results_path()) {
    run.write_summary({{"type", "summary"},
                       {"matches", run.records().size()},
                       {"groups", comparison.groups()},
                       {"interrupted", interrupted},
                       {"verdict", comparison.verdict()}});
  }
  out += interrupted ? "interrupted: " + comparison.verdict() + "\n" : comparison.verdict() + "\n";
  print(stdout, out);
  // 130 on an interrupted run without a verdict, else 0, whatever the verdict says.
  return interrupted ? kInterrupted : 0;
}

}  // namespace

int compare_main(int argc, char** argv) {
  CompareOptions options;
  const ParseOutcome parsed = parse_compare_options(argc, argv, options);
  // The parse outcome goes to run_command with the run as a callback; the options are captured by
  // reference, so run sees the parsed seats.
  return run_command(parsed, [&] { return run(options); });
}

}  // namespace arena::app

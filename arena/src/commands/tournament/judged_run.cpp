/*
 * Sets up and plays a judged run of many matches. The constructor resolves the seats into a
 * roster, refuses outputs that would overwrite a player's library, and opens a new results file or
 * resumes an earlier one whose header must match; it also picks the trace folder. play builds a
 * TournamentPlan of the unrecorded match indices and passes it to play_matches. Its hooks derive
 * each match's seed and seat order from the index alone, build the seats, and on each finish
 * append a record, write its line and call the caller back. records_ holds resumed records first,
 * then new ones as they finish; records() returns them sorted by index.
 */
#include "commands/tournament/judged_run.h"

#include <algorithm>
#include <set>
#include <system_error>

#include "commands/common/seat_factory.h"
#include "commands/distributed/distribution.h"
#include "commands/tournament/tournament_runner.h"
#include "rules/errors.h"
#include "rules/match_log.h"

namespace arena::app {
namespace {

namespace fs = std::filesystem;

// A match's log in its own folder, open for the match.
class MatchLogFile final : public MatchObserver {
 public:
  // A failure to create the folder is kept in `error` and not reported; it shows up when opening
  // the file fails and throws SetupError.
  explicit MatchLogFile(const fs::path& folder) {
    std::error_code error;
    fs::create_directories(folder, error);
    const fs::path file = folder / "log.jsonl";
    out_.open(file, std::ios::binary | std::ios::trunc);
    if (!out_) throw SetupError("cannot write the match log '" + file.string() + "'");
  }
  void on_start(const Match& match) override { log_.on_start(match); }
  void on_round(const Match& match) override { log_.on_round(match); }
  void on_end(const Match& match, const Standings& standings) override { log_.on_end(match, standings); }

 private:
  std::ofstream out_;
  // Declared after out_ on purpose: members are built in declaration order, so the log is handed a
  // stream that already exists.
  JsonLinesLog log_{out_};
};

}  // namespace

// On worker ranks all file outputs are dropped, so only rank 0 writes, resumes, or refuses files.
JudgedRun::JudgedRun(const GameOptions& game, const JudgedRunSettings& given) : game_(game), settings_(given) {
  // Under mpirun the files are rank 0's; the other ranks only play what it
  // hands out (it alone knows what a resumed file holds).
  if (distributed::is_worker_rank()) {
    settings_.results_file.reset();
    settings_.resume_file.reset();
    settings_.other_outputs.clear();
  }
  // From here on `settings` is the adjusted copy, not `given`.
  const JudgedRunSettings& settings = settings_;
  for (const SeatChoice& s : game.seats) {
    if (s.kind == SeatChoice::Kind::kHuman) throw SetupError("a human seat plays only in a match on a terminal");
  }
  SeatFactory factory = SeatFactory::from_options(game);
  default_library_ = factory.default_library();
  libraries_ = factory.has_libraries();
  roster_ = make_roster(game.seats, default_library_);

  std::vector<NamedFile> inputs;
  for (const Player& p : roster_.players) {
    if (p.library) inputs.push_back({"the library of " + p.name, p.path});
  }
  std::vector<NamedFile> outputs = settings.other_outputs;
  if (settings.results_file) outputs.push_back({"--results", *settings.results_file});
  if (settings.resume_file) outputs.push_back({"--resume", *settings.resume_file});
  // Checked before any output is opened, so a results file named like a library is refused before
  // it is truncated.
  refuse_outputs_over_inputs(inputs, outputs);

  // A resumed file must carry this same header (check_resumable), so a run with different options
  // or players cannot continue it.
  const nlohmann::ordered_json header = results_header(settings.command, options_json(), roster_.players);
  if (settings.resume_file) {
    EarlierResults earlier = read_results(*settings.resume_file);
    check_resumable(earlier, header);
    for (MatchRecord& r : earlier.records) {
      // Records outside 0..planned-1 are dropped: resuming with 10 planned keeps indices 0 to 9
      // only.
      if (r.index >= 0 && r.index < settings.planned) records_.push_back(std::move(r));
    }
    resumed_ = static_cast<int>(records_.size());
    writer_ = std::make_unique<ResultsWriter>(*settings.resume_file, earlier.kept_bytes);
    results_path_ = settings.resume_file;
  } else if (settings.results_file) {
    writer_ = std::make_unique<ResultsWriter>(*settings.results_file, header);
    results_path_ = settings.results_file;
  }

  // A logs folder wins and takes no prefix. Otherwise, when there are libraries, a folder under
  // trace_dir named after the command is used, kept only with keep_traces. With no libraries the
  // default TraceFolder is used.
  if (settings.logs_dir) {
    traces_ = std::make_unique<TraceFolder>(settings.logs_dir, "", true);
  } else if (libraries_) {
    traces_ = std::make_unique<TraceFolder>(game.trace_dir, "arena-" + settings.command + "-", settings.keep_traces);
  } else {
    traces_ = std::make_unique<TraceFolder>();
  }
  // Seats keep their traces when asked to or when a logs folder collects them.
  seats_ = std::make_unique<TournamentSeats>(std::move(factory), traces_->path(),
                                             settings.keep_traces || settings.logs_dir.has_value());
}

// The options block of the results header. command_options come last, so they overwrite a key of
// the same name.
nlohmann::ordered_json JudgedRun::options_json() const {
  nlohmann::ordered_json seats = nlohmann::ordered_json::array();
  for (const SeatChoice& s : game_.seats) seats.push_back(seat_text(s));
  const GameConfig& g = game_.game;
  nlohmann::ordered_json options = {
      {"seats", seats},
      {"library",
       default_library_ ? nlohmann::ordered_json(default_library_->generic_string()) : nlohmann::ordered_json()},
      {"height", g.height},
      {"width", g.width},
      {"rounds", g.round_limit},
      {"moves", g.moves_per_turn},
      {"blocks", g.block_percent},
      {"bonuses", g.bonus_percent},
      {"seed", g.seed},
      {"matches", settings_.planned},
      {"rotations", settings_.rotations},
      {"mirrored", settings_.mirror},
      {"library_seed", game_.library_seed_from_clock ? "clock" : "match"},
      {"in_process", game_.in_process},
      {"turn_limit", game_.turn_limit_s},
      {"trace_limit", game_.trace_limit_mb}};
  for (const auto& [key, value] : settings_.command_options.items()) options[key] = value;
  return options;
}

std::vector<std::string> JudgedRun::player_names() const {
  std::vector<std::string> names;
  for (const Player& p : roster_.players) names.push_back(p.name);
  return names;
}

// Each group of `rotations` matches shares one board: with 3 rotations, matches 0 to 2 use group
// 0's seed and 3 to 5 use group 1's. rotations must not be zero.
std::uint64_t JudgedRun::seed_of(int index) const { return match_seed(game_.game.seed, index / settings_.rotations); }

// With 3 seats, 6 rotations and mirror, match 4 has rotation 4. That is at least 3, so choices
// become [1,0,2] and the rotation 1. Seat k takes choices[(k+1) mod 3], giving [0,2,1]. Without
// mirror, rotation 1 gives [1,2,0].
std::vector<std::size_t> JudgedRun::choice_of_seat(int index) const {
  const std::size_t n = game_.seats.size();
  std::size_t rotation = static_cast<std::size_t>(index % settings_.rotations);
  std::vector<std::size_t> choices(n);
  for (std::size_t i = 0; i < n; ++i) choices[i] = i;
  // The swap needs two seats; rotations past the seats make up the mirrored half.
  if (settings_.mirror && rotation >= n && n >= 2) {
    std::swap(choices[0], choices[1]);
    rotation -= n;
  }
  std::vector<std::size_t> order(n);
  for (std::size_t i = 0; i < n; ++i) order[i] = choices[(i + rotation) % n];
  return order;
}

void JudgedRun::play(const std::function<void(const MatchRecord&)>& recorded, const std::function<bool()>& stop,
                     const std::function<void(int recorded)>& progress) {
  // Resumed records are skipped, so only missing indices are played.
  std::set<int> done;
  for (const MatchRecord& r : records_) done.insert(r.index);
  TournamentPlan plan;
  plan.game = game_.game;
  plan.matches = settings_.planned;
  plan.jobs = settings_.jobs;
  for (int i = 0; i < settings_.planned; ++i) {
    if (done.count(i) == 0) plan.indices.push_back(i);
  }
  // Already decided (a resumed comparison): nothing to start.
  if (stop && stop()) plan.indices.clear();
  if (plan.indices.empty()) {
    // Rank 0 must still join the distributed run to tell the others to stop.
    if (!distributed::distributor()) return;
    plan.matches = 0;
  }
  const int k = settings_.rotations;
  TournamentHooks hooks;
  hooks.seed_of = [&](int index) { return seed_of(index); };
  hooks.make_seats = [&](int index, std::uint64_t seed) { return seats_->make(index, seed, choice_of_seat(index)); };
  hooks.match_done = [&](int index) { seats_->match_done(index); };
  if (settings_.logs_dir) {
    hooks.make_observer = [&](int index) -> std::unique_ptr<MatchObserver> {
      return std::make_unique<MatchLogFile>(seats_->match_folder(index));
    };
  }
  hooks.stop_requested = [&] { return InterruptCatcher::requested() || (stop && stop()); };
  // Players are named through player_of_choice for each seat's choice. The record is stored, then
  // written to the results file, then passed to `recorded`, in that order.
  hooks.finished = [&](int index, const Standings& standings) {
    std::vector<std::string> players;
    for (const std::size_t choice : choice_of_seat(index))
      players.push_back(roster_.players[roster_.player_of_choice[choice]].name);
    records_.push_back(make_match_record(index, seed_of(index), index / k, index % k, standings, players));
    if (writer_) writer_->write_line(match_record_line(records_.back()));
    if (recorded) recorded(records_.back());
  };
  // Reports the total, resumed records included; the hook's own argument is not used.
  hooks.progress = [&](int) {
    if (progress) progress(static_cast<int>(records_.size()));
  };
  play_matches(plan, hooks);
}

std::vector<MatchRecord> JudgedRun::records() const {
  std::vector<MatchRecord> sorted = records_;
  std::sort(sorted.begin(), sorted.end(), [](const MatchRecord& a, const MatchRecord& b) { return a.index < b.index; });
  return sorted;
}

void JudgedRun::write_summary(const nlohmann::ordered_json& summary) {
  // Does nothing without a results file, as on worker ranks.
  if (writer_) writer_->write(summary);
}

}  // namespace arena::app

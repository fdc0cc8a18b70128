// A run of many matches whose results are judged, for `arena tournament` and
// `arena compare`: the players and their libraries' hashes, the seeds and
// rotations of each match, the results file (new, or an earlier one
// resumed), the per-match logs, the trace folder, Ctrl-C, and the records
// every table and statistic is computed from.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "commands/common/game_options.h"
#include "commands/common/interrupt.h"
#include "commands/common/output_files.h"
#include "commands/common/players.h"
#include "commands/common/trace_folder.h"
#include "commands/tournament/match_record.h"
#include "commands/tournament/results_file.h"
#include "commands/tournament/tournament_seats.h"

namespace arena::app {

struct JudgedRunSettings {
  std::string command;  // "tournament", "compare": the results file's header says which
  int planned = 0;      // matches, a whole number of groups
  int rotations = 1;    // matches per board seed: 1, the seats, or twice the seats with `mirror`
  // The seed's matches are every rotation of the seats, then every rotation
  // with the first two swapped, so that neither of them always sits right
  // after the other (arena compare with opponents).
  bool mirror = false;
  int jobs = 1;
  bool keep_traces = false;
  std::optional<std::filesystem::path> results_file;
  std::optional<std::filesystem::path> resume_file;
  std::optional<std::filesystem::path> logs_dir;
  std::vector<NamedFile> other_outputs;  // --csv, --json: refused over an input
  // The command's own options that decide the results, for the header (a
  // resumed file must have the same).
  nlohmann::ordered_json command_options = nlohmann::ordered_json::object();
};

class JudgedRun {
 public:
  // Throws SetupError: a library is missing, an output is an input, a
  // results file cannot be written or resumed, the trace folder cannot be
  // made.
  JudgedRun(const GameOptions& game, const JudgedRunSettings& settings);

  const PlayerRoster& roster() const { return roster_; }
  std::vector<std::string> player_names() const;
  bool has_libraries() const { return libraries_; }
  const TraceFolder& traces() const { return *traces_; }
  int planned() const { return settings_.planned; }
  // Matches read back from a resumed file.
  int resumed() const { return resumed_; }
  // Board seed of match i: --seed + i / rotations.
  std::uint64_t seed_of(int index) const;
  // The seat choice in each seat of match i: rotation r = i mod rotations puts
  // choice (k + r) mod seats in seat k (past the seats, with `mirror`, the
  // first two choices swapped first).
  std::vector<std::size_t> choice_of_seat(int index) const;

  // Plays the matches not yet recorded, in index order across the jobs. Each
  // record is written to the results file, then handed to `recorded` on
  // this thread; `stop` (asked on the workers) and Ctrl-C stop the starting
  // of matches, those in progress end. `progress` gets the recorded count.
  void play(const std::function<void(const MatchRecord&)>& recorded, const std::function<bool()>& stop,
            const std::function<void(int recorded)>& progress);

  bool interrupted() const { return InterruptCatcher::requested(); }
  // Every record so far, resumed ones included, in match order.
  std::vector<MatchRecord> records() const;
  // The last line of the results file, if there is one.
  void write_summary(const nlohmann::ordered_json& summary);
  const std::optional<std::filesystem::path>& results_path() const { return results_path_; }

 private:
  nlohmann::ordered_json options_json() const;

  const GameOptions& game_;
  JudgedRunSettings settings_;
  InterruptCatcher interrupt_;
  std::optional<std::filesystem::path> default_library_;
  PlayerRoster roster_;
  bool libraries_ = false;
  std::vector<MatchRecord> records_;
  int resumed_ = 0;
  std::optional<std::filesystem::path> results_path_;
  std::unique_ptr<ResultsWriter> writer_;
  std::unique_ptr<TraceFolder> traces_;
  std::unique_ptr<TournamentSeats> seats_;
};

}  // namespace arena::app

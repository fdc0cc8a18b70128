// The results of many matches, pooled per player: every seat of the same
// player ("ai:libia.so", "greedy", ...) adds to one row, whether it sat in
// one match or several seats of the same match. Computed from the match
// records, the same whether they were just played or read back.
#pragma once

#include <string>
#include <vector>

#include "commands/tournament/match_record.h"
#include "rules/standings.h"

namespace arena::app {

struct KindResults {
  std::string label;
  long long matches = 0;  // matches the player took part in
  long long seats = 0;    // seats it held: two seats in each of 100 matches count 200
  // wins, draws and losses count seats.
  long long wins = 0;
  long long draws = 0;   // the match was drawn and the seat was among its last players
  long long losses = 0;  // every other outcome: killed, suicide, forfeited, or dead before a draw
  long long rounds_survived = 0;
  long long suicides = 0;
  long long kills = 0;  // deaths of other seats caused by this kind's bombs
  long long forfeits = 0;
  long long timed_turns = 0;
  double turn_ms_total = 0;
  double turn_ms_max = 0;

  double mean_rounds_survived() const;  // per seat
  double mean_turn_ms() const;          // 0 without timed turns
};

class TournamentTable {
 public:
  // Rows appear in the order their players were first seen; add the records
  // in match order for a table that does not depend on the threads.
  void add(const MatchRecord& record);
  // A match whose seats' labels are their players.
  void add(const Standings& standings);

  long long matches() const { return matches_; }
  const std::vector<KindResults>& kinds() const { return kinds_; }

 private:
  KindResults& row(const std::string& label);

  long long matches_ = 0;
  std::vector<KindResults> kinds_;
};

// The table as aligned text, a header line then one line per kind.
std::string format_table(const TournamentTable& table);

}  // namespace arena::app

// The results of many matches, pooled per kind of seat: every seat with the
// same label ("ai:libia.so", "greedy", ...) adds to one row, whether it sat
// in one match or several seats of the same match.
#pragma once

#include <string>
#include <vector>

#include "rules/standings.h"

namespace arena::app {

struct KindResults {
  std::string label;
  long long matches = 0;  // one per seat per match: two seats of a kind in 100 matches count 200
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

  double mean_rounds_survived() const;
  double mean_turn_ms() const;  // 0 without timed turns
};

class TournamentTable {
 public:
  // Adds one match; rows appear in the order their labels were first seen.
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

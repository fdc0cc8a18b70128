// The result of a match, seat by seat, and its text table.
#pragma once

#include <string>
#include <vector>

#include "rules/game.h"

namespace arena {

struct SeatStanding {
  int index = 0;
  std::string label;
  std::string kind;
  bool alive = true;
  int rounds_survived = 0;
  int turns_played = 0;
  int bombs_dropped = 0;
  int blocks_destroyed = 0;
  int bonuses_taken = 0;
  DeathCause death_cause = DeathCause::kNone;
  int killer = -1;
  int death_round = 0;
  std::string forfeit_reason;
  long long timed_turns = 0;
  double mean_turn_ms = 0;
  double max_turn_ms = 0;
  // Processor time, where the arena can read the seat's clock: the whole,
  // per turn played on average, and the most one turn added.
  bool cpu_known = false;
  double cpu_total_ms = 0;
  double mean_cpu_ms = 0;
  double max_cpu_ms = 0;
};

struct Standings {
  int rounds = 0;
  int round_limit = 0;
  int winner = -1;  // -1: a draw
  std::vector<SeatStanding> seats;
};

// "wins", "draw: survived", "killed by seat 2 (greedy)", "suicide", ...
std::string fate_text(const Standings& standings, const SeatStanding& seat);
std::string format_standings(const Standings& standings);

}  // namespace arena

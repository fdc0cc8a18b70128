// What the results file keeps of one match, and everything the tables and
// statistics are computed from: per seat its player, fate, rank, kills and
// the figures of the results table.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "judging/pairwise.h"
#include "rules/standings.h"

namespace arena::app {

struct SeatRecord {
  std::string player;
  std::string fate;     // "winner", "survived", "killed", "suicide", "forfeit"
  int killer = -1;      // "killed": the seat whose bomb it was
  int death_round = 0;  // 0 for a seat alive at the end
  int rank = 1;         // 1 is best: a later death is better, survivors tie first
  std::string result;   // "win", "draw" (the match was drawn and it was among the last), "loss"
  int rounds_survived = 0;
  int kills = 0;     // other seats killed by its bombs in this match
  int suicides = 0;  // 0 or 1
  bool forfeit = false;
  std::string forfeit_reason;
  long long timed_turns = 0;
  double turn_ms_mean = 0;
  double turn_ms_max = 0;
};

struct MatchRecord {
  int index = 0;
  std::uint64_t seed = 0;
  int group = 0;     // the board seed's group: matches of one seed under rotations
  int rotation = 0;  // seat k holds the player of choice (k + rotation) mod seats (JudgedRun::choice_of_seat)
  int rounds = 0;
  int winner = -1;                // a seat, -1 on a draw
  std::vector<SeatRecord> seats;  // in seat order
};

// `player_of_seat`: the player's name in each seat of the match.
// The seat's fate as the judging sees it: the round it died in, or survived.
inline judging::Fate judged_fate(const SeatRecord& seat) {
  return seat.death_round > 0 ? judging::Fate::died_in_round(seat.death_round) : judging::Fate::survived();
}

MatchRecord make_match_record(int index, std::uint64_t seed, int group, int rotation, const Standings& standings,
                              const std::vector<std::string>& player_of_seat);

nlohmann::ordered_json match_record_json(const MatchRecord& record);
// The same record as one line of JSON text (no line end), written directly:
// a tenth of the time of building the JSON object and dumping it, which a
// tournament of quick matches would notice.
std::string match_record_line(const MatchRecord& record);
// Throws std::runtime_error (nlohmann's or its own) for a record that is not one.
MatchRecord match_record_from_json(const nlohmann::json& json);

}  // namespace arena::app

// The statistics of the results table, from the match records: for every
// pair of players the score, the Elo difference with its 95 % error and the
// likelihood of superiority; for free-for-all matches of three or more
// players a Plackett-Luce rating. See arena/src/judging/README.md.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "commands/tournament/match_record.h"
#include "judging/elo.h"
#include "judging/pairwise.h"
#include "judging/plackett_luce.h"

namespace arena::app {

struct PairStatistics {
  std::string player;
  std::string opponent;
  judging::PairCounts counts;               // the player's games against the opponent: one per pair of their seats
  std::int64_t groups = 0;                  // groups (seeds) with a game of the pair, when grouped
  std::optional<judging::EloEstimate> elo;  // player minus opponent
  double los = 0.5;
};

struct PlayerRating {
  std::string player;
  judging::Rating rating;
};

struct TournamentStatistics {
  bool grouped = false;  // Elo over the groups of one seed (--rotate), else over games
  std::vector<PairStatistics> pairs;
  std::vector<PlayerRating> ratings;
  std::string ratings_note;  // why a free-for-all has no rating, else empty
};

// `records` in match order (ratings follow it); `players` in the table's
// order, each pair once as (earlier, later).
TournamentStatistics compute_statistics(const std::vector<MatchRecord>& records,
                                        const std::vector<std::string>& players, bool grouped);

// The pairs and ratings as aligned text, after the results table.
std::string format_statistics(const TournamentStatistics& statistics);

}  // namespace arena::app

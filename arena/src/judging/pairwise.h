// Who outlived whom in a match, one pair of players at a time, and the wins,
// draws and losses that adds up to.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace arena::judging {

// How a seat's match ended: it survived, or it left in a round (killed,
// suicide, or a forfeit, which counts as a death in the round of the forfeit).
class Fate {
 public:
  static Fate survived() { return Fate(0); }
  // round >= 1; anything else throws std::invalid_argument.
  static Fate died_in_round(int round);

  bool is_survivor() const { return death_round_ == 0; }
  int death_round() const { return death_round_; }  // 0 for a survivor

  friend bool operator==(Fate, Fate) = default;

 private:
  explicit Fate(int death_round) : death_round_(death_round) {}
  int death_round_;
};

enum class Outcome { kLoss, kDraw, kWin };

// a against b: a wins when it outlives b (b dies in an earlier round, or a
// survives and b does not); equal fates are a draw.
Outcome pairwise_outcome(Fate a, Fate b);

// 1, 1/2 or 0.
double outcome_score(Outcome outcome);

// One player's games against another.
struct PairCounts {
  std::int64_t wins = 0;
  std::int64_t draws = 0;
  std::int64_t losses = 0;

  void add(Outcome outcome);
  std::int64_t games() const { return wins + draws + losses; }
  // (W + D/2) / N; 1/2 with no game.
  double score() const;
  // The same games seen from the other player.
  PairCounts reversed() const { return {losses, draws, wins}; }

  friend bool operator==(const PairCounts&, const PairCounts&) = default;
};

// Counts of every ordered pair of players over many matches, in which players
// may change seats (rotations).
class PairTable {
 public:
  explicit PairTable(std::size_t players);

  // One match: the player in each seat and the seat's fate. Two seats of the
  // same player are not a pair (a copy against itself says nothing about it
  // against the others). Throws std::invalid_argument for spans of different
  // lengths or a player index out of range.
  void add_match(std::span<const std::size_t> player_of_seat, std::span<const Fate> fate_of_seat);

  // Games of `player` against `opponent`, from `player`'s side.
  const PairCounts& counts(std::size_t player, std::size_t opponent) const;
  std::size_t players() const { return players_; }

 private:
  std::size_t players_;
  std::vector<PairCounts> counts_;  // players_ × players_, row = player
};

// Ranks of one match for a free-for-all rating: 1 is best; a later death is
// better, survivors tie for first, equal death rounds tie. A seat's rank is
// 1 + the number of seats with a strictly better fate.
std::vector<int> ranks_from_fates(std::span<const Fate> fates);

}  // namespace arena::judging

/*
 * Reduces each match to ordered pairwise results. Two seats are compared by death round, and
 * survival beats any death. Each comparison is tallied into a flat players × players table of
 * PairCounts. The same comparison gives ranks_from_fates its order.
 */
#include "judging/pairwise.h"

#include <stdexcept>
#include <string>

namespace arena::judging {

Fate Fate::died_in_round(int round) {
  if (round < 1) throw std::invalid_argument("a death round starts at 1, not " + std::to_string(round));
  return Fate(round);
}

namespace {

// Larger is better: a survivor outlives every death.
bool outlives(Fate a, Fate b) {
  // Two survivors outlive neither one another, so pairwise_outcome calls it a draw.
  if (a.is_survivor()) return !b.is_survivor();
  return !b.is_survivor() && a.death_round() > b.death_round();
}

}  // namespace

Outcome pairwise_outcome(Fate a, Fate b) {
  if (outlives(a, b)) return Outcome::kWin;
  if (outlives(b, a)) return Outcome::kLoss;
  return Outcome::kDraw;
}

double outcome_score(Outcome outcome) {
  switch (outcome) {
    case Outcome::kWin:
      return 1.0;
    case Outcome::kDraw:
      return 0.5;
    case Outcome::kLoss:
      return 0.0;
  }
  // Reached only for a value outside the three enumerators.
  return 0.5;
}

void PairCounts::add(Outcome outcome) {
  switch (outcome) {
    case Outcome::kWin:
      ++wins;
      break;
    case Outcome::kDraw:
      ++draws;
      break;
    case Outcome::kLoss:
      ++losses;
      break;
  }
}

double PairCounts::score() const {
  const std::int64_t n = games();
  // With no game this returns 1/2 instead of dividing by zero.
  if (n == 0) return 0.5;
  return (static_cast<double>(wins) + 0.5 * static_cast<double>(draws)) / static_cast<double>(n);
}

// All players² cells start at zero games.
PairTable::PairTable(std::size_t players) : players_(players), counts_(players * players) {}

void PairTable::add_match(std::span<const std::size_t> player_of_seat, std::span<const Fate> fate_of_seat) {
  if (player_of_seat.size() != fate_of_seat.size()) throw std::invalid_argument("a match needs one fate per seat");
  for (std::size_t player : player_of_seat)
    if (player >= players_)
      throw std::invalid_argument("player " + std::to_string(player) + " is not in a table of " +
                                  std::to_string(players_));
  // Each pair of seats is visited from both sides, so counts(x, y) stays equal to counts(y,
  // x).reversed(). With players {0, 1, 0}, player 0's two seats skip each other, and pair (0, 1)
  // gets two games.
  for (std::size_t a = 0; a < player_of_seat.size(); ++a) {
    for (std::size_t b = 0; b < player_of_seat.size(); ++b) {
      if (player_of_seat[a] == player_of_seat[b]) continue;
      counts_[player_of_seat[a] * players_ + player_of_seat[b]].add(pairwise_outcome(fate_of_seat[a], fate_of_seat[b]));
    }
  }
}

const PairCounts& PairTable::counts(std::size_t player, std::size_t opponent) const {
  if (player >= players_ || opponent >= players_) throw std::out_of_range("no such player in the table");
  return counts_[player * players_ + opponent];
}

std::vector<int> ranks_from_fates(std::span<const Fate> fates) {
  std::vector<int> ranks;
  ranks.reserve(fates.size());
  for (Fate fate : fates) {
    // Example: fates {survived, died 3, died 3} give ranks {1, 2, 2}.
    int rank = 1;
    for (Fate other : fates)
      if (outlives(other, fate)) ++rank;
    ranks.push_back(rank);
  }
  return ranks;
}

}  // namespace arena::judging

// A rating for free-for-all matches of two or more players: Weng and Lin's
// Bayesian approximation with the Plackett–Luce model (JMLR 12, 2011), each
// player a team of one. A player's belief is a normal N(μ, σ²); a match moves
// μ by how much better or worse it placed than expected and shrinks σ².
#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "judging/pairwise.h"

namespace arena::judging {

struct PlackettLuceParameters {
  double mu = 25.0;           // a new player's μ
  double sigma = 25.0 / 3.0;  // a new player's σ
  double beta = 25.0 / 6.0;   // spread of one match's performance
  double tau = 25.0 / 300.0;  // dynamics: τ² is added to σ² before each update
  double kappa = 1e-4;        // floor on the factor that shrinks σ²
};

struct Rating {
  double mu = 25.0;
  double sigma = 25.0 / 3.0;

  // μ − 3σ: a rating the player is very likely above.
  double conservative() const { return mu - 3.0 * sigma; }
};

Rating initial_rating(const PlackettLuceParameters& parameters = {});

// The players' ratings after one match. ranks[i] is player i's place, lower
// is better, equal ranks tie (the paper's A_q counts the tied players).
// Throws std::invalid_argument for fewer than two players, spans of different
// lengths, or parameters or ratings that are not finite and positive where
// they must be.
std::vector<Rating> plackett_luce_update(std::span<const Rating> ratings, std::span<const int> ranks,
                                         const PlackettLuceParameters& parameters = {});

// Ratings of a fixed set of players over many matches.
class FreeForAllRatings {
 public:
  explicit FreeForAllRatings(std::size_t players, const PlackettLuceParameters& parameters = {});

  // One match: the player of each seat and its fate (ranks_from_fates).
  // Throws std::invalid_argument for spans of different lengths, fewer than
  // two seats, a player out of range or a player in two seats.
  void add_match(std::span<const std::size_t> player_of_seat, std::span<const Fate> fate_of_seat);

  const Rating& rating(std::size_t player) const { return ratings_.at(player); }
  std::size_t players() const { return ratings_.size(); }

 private:
  PlackettLuceParameters parameters_;
  std::vector<Rating> ratings_;
};

}  // namespace arena::judging

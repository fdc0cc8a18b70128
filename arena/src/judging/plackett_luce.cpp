/*
 * Rates one free-for-all match. It validates the parameters and ratings, adds τ² to each variance,
 * then moves each player's μ and σ by sums over the places at or above theirs. FreeForAllRatings
 * keeps one Rating per player. For each match it turns fates into ranks with ranks_from_fates,
 * gathers the seated players' ratings, runs plackett_luce_update, and writes the results back seat
 * by seat.
 */
#include "judging/plackett_luce.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

namespace arena::judging {

namespace {

void check_parameters(const PlackettLuceParameters& p) {
  // The comparisons are written so that NaN fails each one.
  const bool ok = std::isfinite(p.mu) && std::isfinite(p.sigma) && p.sigma > 0 && std::isfinite(p.beta) && p.beta > 0 &&
                  std::isfinite(p.tau) && p.tau >= 0 && std::isfinite(p.kappa) && p.kappa > 0 && p.kappa <= 1;
  if (!ok)
    throw std::invalid_argument(
        "rating parameters: sigma, beta, kappa must be positive, tau not negative, kappa at most 1");
}

// Each player's variance with the dynamics tau added, once their rating is
// known to be finite with a positive sigma.
std::vector<double> checked_variances(std::span<const Rating> ratings, const PlackettLuceParameters& parameters) {
  std::vector<double> variance(ratings.size());
  for (std::size_t i = 0; i < ratings.size(); ++i) {
    if (!std::isfinite(ratings[i].mu) || !std::isfinite(ratings[i].sigma) || !(ratings[i].sigma > 0))
      throw std::invalid_argument("player " + std::to_string(i) + " has no finite rating with a positive sigma");
    variance[i] = ratings[i].sigma * ratings[i].sigma + parameters.tau * parameters.tau;
  }
  return variance;
}

}  // namespace

Rating initial_rating(const PlackettLuceParameters& parameters) { return {parameters.mu, parameters.sigma}; }

std::vector<Rating> plackett_luce_update(std::span<const Rating> ratings, std::span<const int> ranks,
                                         const PlackettLuceParameters& parameters) {
  check_parameters(parameters);
  const std::size_t k = ratings.size();
  if (k < 2) throw std::invalid_argument("a rated match needs two players or more");
  if (ranks.size() != k) throw std::invalid_argument("a rated match needs one rank per player");

  const std::vector<double> variance = checked_variances(ratings, parameters);

  double c_squared = 0;
  // c² = Σ(σᵢ² + τ² + β²), summed over every player in the match.
  for (double v : variance) c_squared += v + parameters.beta * parameters.beta;
  const double c = std::sqrt(c_squared);

  // exp(μ/c) relative to the best μ, so that no term overflows; the
  // probabilities below are ratios and do not change.
  const double top_mu = std::max_element(ratings.begin(), ratings.end(), [](const Rating& a, const Rating& b) {
                          return a.mu < b.mu;
                        })->mu;
  std::vector<double> strength(k);
  // After the shift, the best player's strength is exactly 1 and every other strength is at most
  // 1.
  for (std::size_t i = 0; i < k; ++i) strength[i] = std::exp((ratings[i].mu - top_mu) / c);

  // C_q: strengths of everyone placed at q or worse; A_q: how many share q's place.
  std::vector<double> worse_or_equal(k, 0.0);
  std::vector<double> tied(k, 0.0);
  // tied[q] is at least 1, because s = q always matches its own rank.
  for (std::size_t q = 0; q < k; ++q)
    for (std::size_t s = 0; s < k; ++s) {
      if (ranks[s] >= ranks[q]) worse_or_equal[q] += strength[s];
      if (ranks[s] == ranks[q]) tied[q] += 1.0;
    }

  std::vector<Rating> updated(k);
  for (std::size_t i = 0; i < k; ++i) {
    double omega = 0;
    double delta = 0;
    for (std::size_t q = 0; q < k; ++q) {
      // Only places as good as or better than i's count, since only those places' C_q contain i.
      if (ranks[q] > ranks[i]) continue;
      const double p = strength[i] / worse_or_equal[q];
      // Worked example with two equal players, i placed first: i gets ω = 1 − ½ = ½. The loser
      // gets −½ from i's place and 1 − 1 = 0 from its own. So μ moves by ±½·σ²/c.
      omega += ((q == i ? 1.0 : 0.0) - p) / tied[q];
      delta += p * (1.0 - p) / tied[q];
    }
    const double gamma = std::sqrt(variance[i]) / c;
    omega *= variance[i] / c;
    delta *= gamma * variance[i] / c_squared;
    updated[i].mu = ratings[i].mu + omega;
    // kappa keeps the factor positive, so σ stays above zero however large δ grows.
    updated[i].sigma = std::sqrt(variance[i] * std::max(1.0 - delta, parameters.kappa));
  }
  return updated;
}

FreeForAllRatings::FreeForAllRatings(std::size_t players, const PlackettLuceParameters& parameters)
    : parameters_(parameters), ratings_(players, initial_rating(parameters)) {
  // The parameters are checked once here and again on every update.
  check_parameters(parameters);
}

void FreeForAllRatings::add_match(std::span<const std::size_t> player_of_seat, std::span<const Fate> fate_of_seat) {
  if (player_of_seat.size() != fate_of_seat.size()) throw std::invalid_argument("a match needs one fate per seat");
  std::vector<Rating> before;
  before.reserve(player_of_seat.size());
  for (std::size_t seat = 0; seat < player_of_seat.size(); ++seat) {
    const std::size_t player = player_of_seat[seat];
    if (player >= ratings_.size())
      throw std::invalid_argument("player " + std::to_string(player) + " is not among " +
                                  std::to_string(ratings_.size()));
    // Only earlier seats are searched. A player seated twice would otherwise have its rating
    // written back twice.
    if (std::find(player_of_seat.begin(), player_of_seat.begin() + static_cast<std::ptrdiff_t>(seat), player) !=
        player_of_seat.begin() + static_cast<std::ptrdiff_t>(seat))
      throw std::invalid_argument("player " + std::to_string(player) + " sits in two seats of one rated match");
    before.push_back(ratings_[player]);
  }
  // Every check, including the two-seat minimum inside plackett_luce_update, runs before any
  // write. A rejected match therefore leaves ratings_ unchanged.
  const std::vector<int> ranks = ranks_from_fates(fate_of_seat);
  const std::vector<Rating> after = plackett_luce_update(before, ranks, parameters_);
  for (std::size_t seat = 0; seat < player_of_seat.size(); ++seat) ratings_[player_of_seat[seat]] = after[seat];
}

}  // namespace arena::judging

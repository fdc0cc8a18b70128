/*
 * Turns game results into Elo differences with a 95% interval. A mean score in [0, 1] maps to Elo
 * through the logistic curve, with 0 and 1 going to minus and plus infinity. Win/draw/loss counts
 * and per-group scores each reduce to a sample count, a clamped mean score and a population
 * variance. estimate_from_moments then widens the mean by kZ95 standard errors and maps both ends
 * to Elo. Separate helpers give the likelihood of superiority from decisive games and print
 * results with a forced sign.
 */
#include "judging/elo.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <stdexcept>

namespace arena::judging {

namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();

void check_score(double score) {
  if (!(score >= 0.0 && score <= 1.0))
    throw std::invalid_argument("a score must lie in [0, 1], not " + std::to_string(score));
}

}  // namespace

double elo_from_score(double score) {
  if (std::isnan(score)) throw std::invalid_argument("the score is not a number");
  if (score <= 0.0) return -kInfinity;
  if (score >= 1.0) return kInfinity;
  return -400.0 * std::log10(1.0 / score - 1.0);
}

// The inverse of elo_from_score: +190.8 gives back 0.75; infinities give 1 or 0.
double score_from_elo(double elo) { return 1.0 / (1.0 + std::pow(10.0, -elo / 400.0)); }

bool EloEstimate::elo_is_finite() const { return std::isfinite(elo); }
bool EloEstimate::error_is_finite() const { return std::isfinite(error_95); }

std::optional<EloEstimate> estimate_from_moments(std::int64_t samples, double score, double variance) {
  if (samples < 0) throw std::invalid_argument("a negative number of samples");
  check_score(score);
  if (!(variance >= 0.0)) throw std::invalid_argument("the variance must be 0 or more");
  if (samples == 0) return std::nullopt;

  EloEstimate estimate;
  estimate.samples = samples;
  estimate.score = score;
  estimate.variance = variance;
  estimate.elo = elo_from_score(score);
  // The half-width is in score units; an end that passes 0 or 1 becomes an infinite Elo bound
  // through elo_from_score.
  const double half_width = kZ95 * std::sqrt(variance / static_cast<double>(samples));
  estimate.elo_low = elo_from_score(score - half_width);
  estimate.elo_high = elo_from_score(score + half_width);
  // Infinity minus infinity would be NaN: an unbounded side is an unbounded error.
  estimate.error_95 = std::isfinite(estimate.elo_low) && std::isfinite(estimate.elo_high)
                          ? (estimate.elo_high - estimate.elo_low) / 2.0
                          : kInfinity;
  return estimate;
}

std::optional<EloEstimate> estimate_from_counts(const PairCounts& counts) {
  if (counts.wins < 0 || counts.draws < 0 || counts.losses < 0)
    throw std::invalid_argument("game counts cannot be negative");
  const std::int64_t n = counts.games();
  if (n == 0) return std::nullopt;
  const double w = static_cast<double>(counts.wins);
  const double d = static_cast<double>(counts.draws);
  const double l = static_cast<double>(counts.losses);
  const double games = static_cast<double>(n);
  // Three wins, one draw and no losses: mu = 3.5/4 = 0.875, variance = (3·0.015625 + 0.140625)/4 =
  // 0.046875.
  const double mu = (w + d / 2.0) / games;
  const double variance = (w * (1.0 - mu) * (1.0 - mu) + d * (0.5 - mu) * (0.5 - mu) + l * mu * mu) / games;
  // Rounding may leave mu a hair outside [0, 1]; it cannot be by more.
  return estimate_from_moments(n, std::fmin(1.0, std::fmax(0.0, mu)), variance);
}

std::optional<EloEstimate> estimate_from_groups(std::span<const double> group_scores) {
  ScoreMoments moments;
  for (double score : group_scores) moments.add(score);
  return estimate_from_moments(moments);
}

double likelihood_of_superiority(const PairCounts& counts) {
  const std::int64_t decisive = counts.wins + counts.losses;
  // With no decisive games the answer is 0.5; six wins and two losses give erf(4/√16) = erf(1) ≈
  // 0.843, so ≈ 0.921.
  if (decisive <= 0) return 0.5;
  return 0.5 + 0.5 * std::erf(static_cast<double>(counts.wins - counts.losses) /
                              std::sqrt(2.0 * static_cast<double>(decisive)));
}

// Welford's running update: mean_ is the running mean and squares_ the running sum of squared
// deviations, which avoids cancellation over long runs.
void ScoreMoments::add(double score) {
  check_score(score);
  ++count_;
  const double delta = score - mean_;
  mean_ += delta / static_cast<double>(count_);
  squares_ += delta * (score - mean_);
}

double ScoreMoments::variance() const {
  // The variance divides by the count rather than count - 1, and fewer than two scores give 0;
  // fmax removes a rounding negative.
  if (count_ < 2) return 0.0;
  return std::fmax(0.0, squares_ / static_cast<double>(count_));
}

std::optional<EloEstimate> estimate_from_moments(const ScoreMoments& moments) {
  return estimate_from_moments(moments.count(), std::fmin(1.0, std::fmax(0.0, moments.mean())), moments.variance());
}

std::string format_elo(double elo, int decimals) {
  if (std::isnan(elo)) return "n/a";
  if (std::isinf(elo)) return elo > 0 ? "+inf" : "-inf";
  char text[64];
  // The '+' flag always prints a sign.
  std::snprintf(text, sizeof text, "%+.*f", decimals, elo);
  // "-0.0" says less than "+0.0".
  if (text[0] == '-' && std::strtod(text, nullptr) == 0.0) text[0] = '+';
  return text;
}

std::string format_estimate(const std::optional<EloEstimate>& estimate, int decimals) {
  if (!estimate) return "n/a";
  std::string error = format_elo(estimate->error_95, decimals);
  // The dropped character is the forced sign, so "+12.3" becomes "12.3" and "+inf" becomes "inf".
  error.erase(0, 1);  // an error has no sign
  return format_elo(estimate->elo, decimals) + " +/- " + error;
}

}  // namespace arena::judging

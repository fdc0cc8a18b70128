// Elo differences with a 95 % error bar, from game counts or from groups of
// games (the games of one seed under rotations), as engine-testing tools
// compute them.
//
// Edges, chosen so that no NaN ever comes out:
// - no game (no group): no estimate (std::nullopt);
// - a mean score of 1 or 0: the difference is +infinity or -infinity;
// - an interval bound at or beyond 1 (0): that bound is +infinity
//   (-infinity), and the error, half the interval's width, is +infinity;
// - a variance of 0 with a score strictly between 0 and 1 (e.g. draws only):
//   a finite difference with an error of 0;
// - LOS with no decisive game (W + L = 0): 1/2.
// Infinite values are IEEE infinities, flagged by the is_finite members and
// written "+inf" / "-inf" by format_elo.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "judging/pairwise.h"

namespace arena::judging {

// -400 · log10(1/p − 1): -infinity for p <= 0, +infinity for p >= 1.
// Throws std::invalid_argument for NaN.
double elo_from_score(double score);

// The expected score of a difference: 1 / (1 + 10^(−elo/400)).
double score_from_elo(double elo);

// z of a two-sided 95 % interval.
inline constexpr double kZ95 = 1.959963984540054;

struct EloEstimate {
  std::int64_t samples = 0;  // games, or groups
  double score = 0.5;        // mean score of a sample, in [0, 1]
  double variance = 0;       // variance of one sample's score
  double elo = 0;            // elo_from_score(score)
  double elo_low = 0;        // elo_from_score(score − z·σ/√N)
  double elo_high = 0;       // elo_from_score(score + z·σ/√N)
  double error_95 = 0;       // (elo_high − elo_low) / 2; +infinity if either bound is infinite

  bool elo_is_finite() const;
  bool error_is_finite() const;
};

// From N samples with mean score `score` and (population) variance
// `variance`. std::nullopt for N = 0; throws std::invalid_argument for
// N < 0, a score outside [0, 1], a negative variance or NaN.
std::optional<EloEstimate> estimate_from_moments(std::int64_t samples, double score, double variance);

// One sample per game: μ = (W + D/2)/N, σ² = (W(1−μ)² + D(½−μ)² + Lμ²)/N.
// Throws std::invalid_argument for negative counts.
std::optional<EloEstimate> estimate_from_counts(const PairCounts& counts);

// One sample per group, whose score is the mean of its games' scores; the
// variance is the groups' (population) variance. Throws
// std::invalid_argument for a group score outside [0, 1] or NaN.
std::optional<EloEstimate> estimate_from_groups(std::span<const double> group_scores);

// Likelihood of superiority: ½ + ½·erf((W − L)/√(2(W + L))); ½ without a
// decisive game.
double likelihood_of_superiority(const PairCounts& counts);

// Mean and population variance of scores added one at a time (Welford), for
// long streams of groups.
class ScoreMoments {
 public:
  // Throws std::invalid_argument for a score outside [0, 1] or NaN.
  void add(double score);
  std::int64_t count() const { return count_; }
  double mean() const { return mean_; }
  double variance() const;  // population variance; 0 below two scores

 private:
  std::int64_t count_ = 0;
  double mean_ = 0;
  double squares_ = 0;  // sum of squared deviations from the mean
};

std::optional<EloEstimate> estimate_from_moments(const ScoreMoments& moments);

// "+12.3", "-4.0", "+inf", "-inf" with `decimals` digits after the point.
std::string format_elo(double elo, int decimals = 1);
// "+12.3 +/- 4.5", "+inf +/- inf", or "n/a" without an estimate.
std::string format_estimate(const std::optional<EloEstimate>& estimate, int decimals = 1);

}  // namespace arena::judging

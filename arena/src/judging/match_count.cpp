/*
 * Turns an assumed Elo difference and a per-sample variance into planning numbers. The first is
 * the smallest sample count whose 95 % error bar, as estimate_from_moments computes it, is below
 * that difference. The second is Wald's forecast of an SPRT's chance of accepting H1 and its mean
 * length. Both start from score_from_elo, and the SPRT forecast takes its bounds from sprt_bounds,
 * which also checks the parameters.
 */
#include "judging/match_count.h"

#include <cmath>
#include <stdexcept>

namespace arena::judging {

// Wins and losses follow from the score and the draws: score 0.6 with draws 0.3 gives win 0.45 and
// loss 0.25, so the variance is 0.45·0.16 + 0.3·0.01 + 0.25·0.36 = 0.165. The negated test also
// rejects NaN.
double game_variance(double score, double draw_ratio) {
  const double win = score - draw_ratio / 2;
  const double loss = 1 - score - draw_ratio / 2;
  if (!(draw_ratio >= 0 && draw_ratio <= 1 && win >= 0 && loss >= 0))
    throw std::invalid_argument("no game has that score with that share of draws");
  return win * (1 - score) * (1 - score) + draw_ratio * (0.5 - score) * (0.5 - score) + loss * score * score;
}

std::optional<std::int64_t> samples_for_error_below(double elo, double variance) {
  if (!std::isfinite(elo)) throw std::invalid_argument("the Elo difference must be finite");
  if (!(variance >= 0) || !std::isfinite(variance)) throw std::invalid_argument("the variance must be 0 or more");
  // An error bar can never be below a difference of 0.
  if (elo == 0) return std::nullopt;
  const double score = score_from_elo(elo);
  // The dereference is sound because n is at least 1 here, and estimate_from_moments returns
  // nullopt only for N = 0.
  const auto small_enough = [&](std::int64_t n) {
    const std::optional<EloEstimate> estimate = estimate_from_moments(n, score, variance);
    return estimate->error_95 < std::fabs(elo);
  };
  // Doubling stops at 2^62, since one more doubling would overflow int64.
  constexpr std::int64_t kMost = std::int64_t{1} << 62;
  std::int64_t high = 1;
  while (!small_enough(high)) {
    if (high >= kMost) return std::nullopt;
    high *= 2;
  }
  // Invariant for the bisection: low fails and high passes. This holds because low was the
  // previous doubling step, which failed.
  std::int64_t low = high / 2;  // too few, unless high is 1
  if (high == 1) return 1;
  while (high - low > 1) {
    const std::int64_t middle = low + (high - low) / 2;
    (small_enough(middle) ? high : low) = middle;
  }
  return high;
}

SprtForecast forecast_sprt(double elo, double variance, const SprtParameters& parameters) {
  if (!std::isfinite(elo)) throw std::invalid_argument("the Elo difference must be finite");
  if (!(variance > 0) || !std::isfinite(variance)) throw std::invalid_argument("the variance must be positive");
  const SprtBounds bounds = sprt_bounds(parameters);
  const double a = bounds.lower;
  const double b = bounds.upper;
  const double s = score_from_elo(elo);
  const double s0 = score_from_elo(parameters.elo0);
  const double s1 = score_from_elo(parameters.elo1);
  const double step = s1 - s0;
  const double drift = step * (2 * s - s0 - s1) / (2 * variance);
  const double step_variance = step * step / variance;
  // θ = −2d/v, which does not depend on the variance.
  const double theta = -(2 * s - s0 - s1) / step;

  SprtForecast forecast;
  // With θ ≈ 0 the drift is also ≈ 0, so the division below would blow up. The limits −a/(b−a) and
  // −a·b/v are used instead.
  if (std::fabs(theta) < 1e-12) {
    forecast.probability_h1 = -a / (b - a);
    forecast.expected_samples = -a * b / step_variance;
    return forecast;
  }
  // (1 − e^{θa}) / (e^{θb} − e^{θa}), rearranged so no exponential overflows.
  const double x = theta * a;
  const double y = theta * b;
  forecast.probability_h1 =
      theta > 0 ? std::exp(-y) * std::expm1(x) / std::expm1(x - y) : std::expm1(-x) / std::expm1(y - x);
  forecast.expected_samples = (forecast.probability_h1 * b + (1 - forecast.probability_h1) * a) / drift;
  return forecast;
}

}  // namespace arena::judging

// How many games (or groups) telling a given Elo difference apart takes.
//
// A sample's score has mean s = score_from_elo(elo) and variance σ²
// (game_variance for single games; for groups of g games with independent
// results, σ²/g).
//
// Error bar: the smallest N whose 95 % error, as estimate_from_moments
// computes it, (Elo(s + zσ/√N) − Elo(s − zσ/√N))/2, is below |elo|. The
// half-width falls as N grows, so a bisection finds it.
//
// SPRT: under the normal approximation the LLR is a random walk whose step
// has mean d = Δ(2s − s₀ − s₁)/(2σ²) and variance v = Δ²/σ², Δ = s₁ − s₀.
// Wald's approximations (overshoot of the bounds ignored) for bounds a < 0 < b
// give, with θ = −2d/v,
//   P(H1) = (1 − e^{θa}) / (e^{θb} − e^{θa}),
//   E[N]  = (P(H1)·b + (1 − P(H1))·a) / d,   and −a·b/v when d = 0.
// At elo0 P(H1) is α, at elo1 it is 1 − β.
#pragma once

#include <cstdint>
#include <optional>

#include "judging/sprt.h"

namespace arena::judging {

// The variance of one game's score at expected score `score` when a share
// `draw_ratio` of the games are draws: wins s − d/2, losses 1 − s − d/2.
// Throws std::invalid_argument when those are not probabilities.
double game_variance(double score, double draw_ratio);

// std::nullopt for elo = 0 (no N suffices) or beyond 2^62 samples; throws
// std::invalid_argument for a variance that is negative or NaN, or an elo
// that is not finite.
std::optional<std::int64_t> samples_for_error_below(double elo, double variance);

struct SprtForecast {
  double probability_h1 = 0;    // chance the test accepts H1
  double expected_samples = 0;  // mean number of samples (groups) to a decision
};

// Throws std::invalid_argument for a variance that is not positive, or an elo
// that is not finite.
SprtForecast forecast_sprt(double elo, double variance, const SprtParameters& parameters);

}  // namespace arena::judging

// A sequential probability ratio test between two Elo differences, with the
// normal approximation large engine-testing frameworks use: after N groups of
// games with mean score ŝ and variance σ̂²,
//   LLR = N·(s₁ − s₀)(2ŝ − s₀ − s₁) / (2σ̂²),  s(elo) = 1/(1 + 10^(−elo/400)),
// stopped at ln(β/(1−α)) (H0: the difference is elo0) or ln((1−β)/α) (H1:
// it is elo1).
//
// With no group, or groups whose scores are all equal (σ̂² = 0, e.g. a
// single group, or a player that wins every game), the LLR is 0 and the test
// continues: such data shows no spread to weigh the mean against, and the
// caller's limit on matches ends the run (the Elo estimate then says +inf or
// -inf).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "judging/elo.h"

namespace arena::judging {

struct SprtParameters {
  double elo0 = 0.0;
  double elo1 = 5.0;
  double alpha = 0.05;  // chance of accepting H1 when H0 holds
  double beta = 0.05;   // chance of accepting H0 when H1 holds

  friend bool operator==(const SprtParameters&, const SprtParameters&) = default;
};

// Throws std::invalid_argument unless every value is finite, alpha and beta
// lie in (0, 1) with alpha + beta < 1 (the bounds would cross), and
// elo1 > elo0.
void check_sprt_parameters(const SprtParameters& parameters);

// "elo0=0,elo1=5,alpha=0.05,beta=0.05": any of the keys, in any order, each
// once; keys left out keep their defaults; spaces around keys and values are
// ignored. Throws std::invalid_argument with a one-line reason otherwise.
SprtParameters parse_sprt_parameters(std::string_view text);

// "elo0=0,elo1=5,alpha=0.05,beta=0.05", which parses back to the same values.
std::string format_sprt_parameters(const SprtParameters& parameters);

struct SprtBounds {
  double lower = 0;  // ln(β/(1−α))
  double upper = 0;  // ln((1−β)/α)
};
SprtBounds sprt_bounds(const SprtParameters& parameters);

// The LLR of N samples (groups) with mean score `mean` and population
// variance `variance`; 0 when N = 0 or the variance is 0.
double sprt_llr(std::int64_t samples, double mean, double variance, const SprtParameters& parameters);

enum class SprtState { kContinue, kAcceptH0, kAcceptH1 };

// "continue", "H0 accepted", "H1 accepted".
const char* sprt_state_text(SprtState state);

struct SprtResult {
  double llr = 0;
  SprtBounds bounds;
  SprtState state = SprtState::kContinue;
};

// The test after the groups seen so far; bounds are reached inclusively.
SprtResult sprt_result(std::int64_t samples, double mean, double variance, const SprtParameters& parameters);
SprtResult sprt_result(const ScoreMoments& groups, const SprtParameters& parameters);
SprtResult sprt_result(std::span<const double> group_scores, const SprtParameters& parameters);

}  // namespace arena::judging

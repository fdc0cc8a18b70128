// The SPRT: its option text, its degenerate inputs, seeded synthetic streams
// whose truth is known, and the forecasts of how long it runs.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "judging/match_count.h"
#include "judging/sprt.h"

namespace arena::judging {
namespace {

// Keys left out keep the defaults a default-constructed SprtParameters holds (elo0=0, elo1=5,
// alpha=0.05, beta=0.05), so "beta=0.1,elo1=10" yields {0, 10, 0.05, 0.1}. Spaces, a leading '+'
// or '.', and exponents are all accepted.
TEST(SprtParameters, ParsesAnySubsetInAnyOrder) {
  struct Case {
    const char* text;
    SprtParameters expected;
  };
  const Case cases[] = {
      {"", {}},
      {"elo0=0,elo1=5,alpha=0.05,beta=0.05", {}},
      {"beta=0.1,elo1=10", {0, 10, 0.05, 0.1}},
      {" elo0 = -3 , elo1=2.5e0 ", {-3, 2.5, 0.05, 0.05}},
      {"alpha=.01", {0, 5, 0.01, 0.05}},
      {"elo1=+7", {0, 7, 0.05, 0.05}},
  };
  for (const Case& c : cases) EXPECT_EQ(parse_sprt_parameters(c.text), c.expected) << c.text;
}

TEST(SprtParameters, BadTextSaysWhatIsWrong) {
  struct Case {
    const char* text;
    const char* error;
  };
  // Non-finite values count as not a number, while "1e999", which overflows a double, is reported
  // as out of range. "elo0=10" fails because elo1 keeps its default of 5, which is not above 10,
  // so the order check sees the filled-in defaults.
  const Case cases[] = {
      {"elo2=3", "unknown key 'elo2'"},
      {"elo0", "'elo0' is not key=value"},
      {"elo1=", "elo1 has no value"},
      {"elo1=five", "elo1=five is not a number"},
      {"elo1=nan", "elo1=nan is not a number"},
      {"elo1=inf", "elo1=inf is not a number"},
      {"elo1=1e999", "elo1=1e999 is out of range"},
      {"elo1=5x", "elo1=5x is not a number"},
      {"elo1=5,elo1=6", "elo1 is given twice"},
      {"elo0=0,,elo1=5", "an empty item"},
      {"elo0=0,", "an empty item"},
      {"alpha=0", "alpha must lie strictly between 0 and 1"},
      {"alpha=1", "alpha must lie strictly between 0 and 1"},
      {"beta=-0.1", "beta must lie strictly between 0 and 1"},
      {"alpha=0.6,beta=0.5", "alpha + beta must be below 1"},
      {"elo0=5,elo1=5", "elo1 must be greater than elo0"},
      {"elo0=10", "elo1 must be greater than elo0"},
  };
  for (const Case& c : cases) {
    try {
      parse_sprt_parameters(c.text);
      // ADD_FAILURE, unlike FAIL, lets the loop try every case even after one parses.
      ADD_FAILURE() << c.text << " parsed";
    } catch (const std::invalid_argument& error) {
      EXPECT_NE(std::string(error.what()).find(c.error), std::string::npos) << c.text << ": " << error.what();
      // rfind from position 0 can only match at the front, so every message must begin with "sprt:
      // ".
      EXPECT_EQ(std::string(error.what()).rfind("sprt: ", 0), 0u) << error.what();
    }
  }
}

// 0.1 + 0.2 and 1.0 / 3.0 have no short decimal form, so the exact match holds only if formatting
// keeps enough digits to restore the same double.
TEST(SprtParameters, FormattedTextParsesBackExactly) {
  for (const SprtParameters p :
       {SprtParameters{}, SprtParameters{-1.5, 0.1, 0.025, 0.2}, SprtParameters{0.1 + 0.2, 1.0 / 3.0, 1e-7, 0.3}}) {
    EXPECT_EQ(parse_sprt_parameters(format_sprt_parameters(p)), p) << format_sprt_parameters(p);
  }
  EXPECT_EQ(format_sprt_parameters({}), "elo0=0,elo1=5,alpha=0.05,beta=0.05");
}

TEST(Sprt, BoundsOfTheDefaults) {
  const SprtBounds bounds = sprt_bounds({});
  // 2.944438979166440 is ln 19, that is ln(0.95/0.05) for the default alpha and beta. Equal alpha
  // and beta make the two bounds mirror images.
  EXPECT_NEAR(bounds.lower, -2.944438979166440, 1e-12);
  EXPECT_NEAR(bounds.upper, 2.944438979166440, 1e-12);
}

// No spread to weigh the mean against: the test goes on, whatever the mean.
TEST(Sprt, NoGroupsOrNoSpreadContinues) {
  // One group has no spread. Fifty equal groups of 1.0 or 0.0 have none either, though their means
  // are as extreme as can be. Each case must give an LLR of exactly zero.
  for (const std::vector<double>& groups :
       {std::vector<double>{}, std::vector<double>{0.5}, std::vector<double>(50, 1.0), std::vector<double>(50, 0.0)}) {
    const SprtResult result = sprt_result(groups, {});
    EXPECT_EQ(result.llr, 0.0);
    EXPECT_EQ(result.state, SprtState::kContinue);
  }
  EXPECT_STREQ(sprt_state_text(SprtState::kAcceptH1), "H1 accepted");
}

TEST(Sprt, ReachingABoundExactlyDecides) {
  const SprtParameters p;
  const double s0 = score_from_elo(p.elo0);
  const double s1 = score_from_elo(p.elo1);
  const double variance = 0.1;
  const double upper = sprt_bounds(p).upper;
  // The mean at which 1000 groups give an LLR of exactly the upper bound.
  const double mean = (upper * 2 * variance / (1000 * (s1 - s0)) + s0 + s1) / 2;
  // The mean above solves LLR = n·(s1 − s0)·(2·mean − s0 − s1)/(2·variance) for n = 1000, which is
  // the form this check expects.
  const SprtResult at = sprt_result(1000, mean, variance, p);
  EXPECT_NEAR(at.llr, upper, 1e-9);
  // A mean 1e-9 above the crossing point already accepts H1, while one 1e-6 below stays undecided.
  EXPECT_EQ(sprt_result(1000, mean + 1e-9, variance, p).state, SprtState::kAcceptH1);
  EXPECT_EQ(sprt_result(1000, mean - 1e-6, variance, p).state, SprtState::kContinue);
}

// Game results with fixed chances, from a fixed generator (SplitMix64).
class GameStream {
 public:
  GameStream(std::uint64_t seed, double win, double draw) : state_(seed), win_(win), draw_(draw) {}

  double next_score() {
    // The top 53 bits times 2^-53 give a double in [0, 1) without rounding. With win 0.35 and draw
    // 0.3, u = 0.5 is a draw and u = 0.7 a loss.
    const double u = static_cast<double>(next() >> 11) * 0x1.0p-53;
    return u < win_ ? 1.0 : u < win_ + draw_ ? 0.5 : 0.0;
  }

 private:
  std::uint64_t next() {
    // The state only moves on by a constant step, and a scrambled copy is returned, so the stream
    // depends only on the seed.
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
  }
  std::uint64_t state_;
  double win_;
  double draw_;
};

struct Run {
  SprtState state;
  std::int64_t groups;
};

// Groups of two games (a seed played with the seats swapped) until the test
// decides.
Run run_sprt(std::uint64_t seed, double win, double draw, const SprtParameters& p) {
  GameStream games(seed, win, draw);
  ScoreMoments groups;
  constexpr std::int64_t kMostGroups = 1'000'000;
  while (groups.count() < kMostGroups) {
    // A group scores 0, 0.25, 0.5, 0.75 or 1. The test is checked after every group, so the run
    // stops at its first decision.
    groups.add((games.next_score() + games.next_score()) / 2);
    const SprtResult result = sprt_result(groups, p);
    if (result.state != SprtState::kContinue) return {result.state, groups.count()};
  }
  return {SprtState::kContinue, groups.count()};
}

struct Tally {
  int h0 = 0;
  int h1 = 0;
  int undecided = 0;
  double mean_groups = 0;
};

Tally run_many(int runs, std::uint64_t first_seed, double win, double draw, const SprtParameters& p) {
  Tally tally;
  for (int i = 0; i < runs; ++i) {
    const Run run = run_sprt(first_seed + static_cast<std::uint64_t>(i), win, draw, p);
    (run.state == SprtState::kAcceptH0 ? tally.h0 : run.state == SprtState::kAcceptH1 ? tally.h1 : tally.undecided)++;
    tally.mean_groups += static_cast<double>(run.groups) / runs;
  }
  return tally;
}

// A player against itself: the true difference is elo0, so about 1 − alpha
// of the runs accept H0, and they last about as long as forecast.
TEST(SprtStreams, APlayerAgainstItselfMostlyAcceptsH0) {
  const SprtParameters p;
  const double win = 0.35, draw = 0.3;
  // With win 0.35 and draw 0.3, the loss chance is also 0.35, so the mean score is 0.5.
  const Tally tally = run_many(200, 1000, win, draw, p);
  EXPECT_EQ(tally.undecided, 0);
  EXPECT_GE(tally.h0, 180) << "H1 accepted " << tally.h1 << " times";
  // A group averages two independent games, so its variance is half of one game's.
  const double forecast = forecast_sprt(0.0, game_variance(0.5, draw) / 2, p).expected_samples;
  EXPECT_NEAR(tally.mean_groups, forecast, 0.1 * forecast);
}

// +100 Elo (a score of 0.64 with 30 % draws) accepts H1 in every run, within
// a few hundred groups; -100 Elo accepts H0 as fast.
TEST(SprtStreams, AStrongPlayerAcceptsH1Quickly) {
  const SprtParameters p;
  const double score = score_from_elo(100), draw = 0.3;
  // A score is win + draw/2, so the win chance is the score less half the draws. This keeps the
  // stream's mean at the score for +100 Elo.
  const Tally tally = run_many(100, 5000, score - draw / 2, draw, p);
  EXPECT_EQ(tally.h1, 100);
  const double forecast = forecast_sprt(100.0, game_variance(score, draw) / 2, p).expected_samples;
  EXPECT_LT(forecast, 300);
  EXPECT_NEAR(tally.mean_groups, forecast, 0.1 * forecast);
}

TEST(SprtStreams, AWeakPlayerAcceptsH0Quickly) {
  const double score = score_from_elo(-100), draw = 0.3;
  const SprtParameters p;
  const Tally tally = run_many(100, 9000, score - draw / 2, draw, p);
  EXPECT_EQ(tally.h0, 100);
  const double forecast = forecast_sprt(-100.0, game_variance(score, draw) / 2, p).expected_samples;
  EXPECT_NEAR(tally.mean_groups, forecast, 0.1 * forecast);
}

TEST(SprtForecast, ErrorRatesAtTheTwoHypotheses) {
  const SprtParameters p{-2, 8, 0.05, 0.1};
  const double variance = 0.2;
  // The chance of accepting H1 must be alpha at elo0 and 1 − beta at elo1.
  EXPECT_NEAR(forecast_sprt(p.elo0, variance, p).probability_h1, p.alpha, 1e-9);
  EXPECT_NEAR(forecast_sprt(p.elo1, variance, p).probability_h1, 1 - p.beta, 1e-9);
  double previous = 0;
  // That chance must never fall as the true difference rises, and every expected length must be
  // positive.
  for (double elo = -30; elo <= 40; elo += 0.5) {
    const SprtForecast f = forecast_sprt(elo, variance, p);
    EXPECT_GE(f.probability_h1, previous) << elo;
    EXPECT_GT(f.expected_samples, 0) << elo;
    previous = f.probability_h1;
  }
  // Far outside, the chance saturates without overflow.
  EXPECT_EQ(forecast_sprt(2000, variance, p).probability_h1, 1.0);
  EXPECT_LT(forecast_sprt(-2000, variance, p).probability_h1, 1e-50);
  EXPECT_THROW(forecast_sprt(0, 0, p), std::invalid_argument);
}

TEST(SamplesForErrorBelow, TheFirstCountWhoseErrorIsBelowTheDifference) {
  // n must be the first count whose 95 % error is below |elo|; one count fewer must not be.
  for (double elo : {-40.0, 5.0, 20.0, 150.0}) {
    const double variance = game_variance(score_from_elo(elo), 0.3);
    const std::optional<std::int64_t> n = samples_for_error_below(elo, variance);
    ASSERT_TRUE(n.has_value()) << elo;
    const double score = score_from_elo(elo);
    EXPECT_LT(estimate_from_moments(*n, score, variance)->error_95, std::fabs(elo)) << elo;
    if (*n > 1) {
      EXPECT_GE(estimate_from_moments(*n - 1, score, variance)->error_95, std::fabs(elo)) << elo;
    }
  }
  // No error can be below a difference of zero, so no count exists. With no variance the error is
  // zero, and one sample suffices.
  EXPECT_FALSE(samples_for_error_below(0.0, 0.25).has_value());
  EXPECT_EQ(samples_for_error_below(10.0, 0.0), 1);
  EXPECT_THROW(samples_for_error_below(10.0, -1.0), std::invalid_argument);
  // Taking score = win + draw/2, a score of 0.9 with half the games drawn needs a win chance of
  // 0.65, which leaves a loss chance of −0.15.
  EXPECT_THROW(game_variance(0.9, 0.5), std::invalid_argument);
}

}  // namespace
}  // namespace arena::judging

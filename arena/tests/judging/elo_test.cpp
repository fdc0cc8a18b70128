// Elo estimates: the edges where a naive formula gives NaN, the agreement of
// the per-game and the grouped forms, and the text.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <vector>

#include "judging/elo.h"

namespace arena::judging {
namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();

// A score of 0.5 is even. 0.75 gives about 191 Elo, and 10/11 gives 400, since it means odds of 10
// to 1. Scores at or above 1, or at or below 0, give signed infinities instead of NaN, while a NaN
// score is refused.
TEST(EloFromScore, KnownPointsEdgesAndInverse) {
  EXPECT_DOUBLE_EQ(elo_from_score(0.5), 0.0);
  EXPECT_NEAR(elo_from_score(0.75), 190.848501887865, 1e-9);
  EXPECT_NEAR(elo_from_score(10.0 / 11.0), 400.0, 1e-9);
  EXPECT_EQ(elo_from_score(1.0), kInfinity);
  EXPECT_EQ(elo_from_score(1.5), kInfinity);
  EXPECT_EQ(elo_from_score(0.0), -kInfinity);
  EXPECT_EQ(elo_from_score(-0.2), -kInfinity);
  EXPECT_THROW(elo_from_score(std::nan("")), std::invalid_argument);
  // score_from_elo and elo_from_score must undo each other within 1e-8 across negative, zero and
  // large differences.
  for (double elo : {-800.0, -35.5, 0.0, 5.0, 1200.0}) EXPECT_NEAR(elo_from_score(score_from_elo(elo)), elo, 1e-8);
}

// Every small count: no NaN anywhere, infinities exactly where the score or
// a bound reaches 0 or 1, and an interval around the difference.
TEST(EstimateFromCounts, NoNanAndInfinitiesOnlyAtTheEdges) {
  // Covers all 343 combinations of 0 to 6 wins, draws and losses.
  for (std::int64_t w = 0; w <= 6; ++w)
    for (std::int64_t d = 0; d <= 6; ++d)
      for (std::int64_t l = 0; l <= 6; ++l) {
        const PairCounts counts{w, d, l};
        const auto estimate = estimate_from_counts(counts);
        SCOPED_TRACE(::testing::Message() << "W=" << w << " D=" << d << " L=" << l);
        // No game gives no estimate at all.
        if (w + d + l == 0) {
          EXPECT_FALSE(estimate.has_value());
          continue;
        }
        ASSERT_TRUE(estimate.has_value());
        for (double value : {estimate->score, estimate->variance, estimate->elo, estimate->elo_low, estimate->elo_high,
                             estimate->error_95})
          EXPECT_FALSE(std::isnan(value));
        // The Elo is finite just when the score lies strictly between 0 and 1: {2,1,0} is finite,
        // {3,0,0} gives +inf and {0,0,2} gives −inf.
        EXPECT_EQ(estimate->elo_is_finite(), l + d > 0 && w + d > 0);
        EXPECT_EQ(estimate->error_is_finite(), std::isfinite(estimate->elo_low) && std::isfinite(estimate->elo_high));
        EXPECT_LE(estimate->elo_low, estimate->elo);
        EXPECT_LE(estimate->elo, estimate->elo_high);
        EXPECT_GE(estimate->error_95, 0.0);
        EXPECT_FALSE(std::isnan(likelihood_of_superiority(counts)));
      }
}

TEST(EstimateFromCounts, DrawsOnlyGiveAnEvenResultWithNoError) {
  // Nine draws give a score of 0.5 and zero variance, so the Elo is 0 with an error of exactly 0.
  const auto estimate = estimate_from_counts({0, 9, 0});
  ASSERT_TRUE(estimate);
  EXPECT_DOUBLE_EQ(estimate->elo, 0.0);
  EXPECT_DOUBLE_EQ(estimate->error_95, 0.0);
  EXPECT_TRUE(estimate->error_is_finite());
}

TEST(EstimateFromCounts, AllWinsIsPlusInfinityWithAnUnboundedError) {
  // Four wins give a score of 1, so both the Elo and its error are infinite.
  const auto estimate = estimate_from_counts({4, 0, 0});
  ASSERT_TRUE(estimate);
  EXPECT_EQ(estimate->elo, kInfinity);
  EXPECT_EQ(estimate->error_95, kInfinity);
  EXPECT_FALSE(estimate->elo_is_finite());
  EXPECT_FALSE(estimate->error_is_finite());
}

// One game per group is the per-game model: the same mean, variance and Elo.
TEST(EstimateFromGroups, OneGamePerGroupEqualsTheCounts) {
  for (const PairCounts counts : {PairCounts{5, 3, 2}, PairCounts{40, 100, 7}, PairCounts{0, 1, 3}}) {
    std::vector<double> groups;
    // Each game becomes its own group, scoring 1, 0.5 or 0.
    groups.insert(groups.end(), static_cast<std::size_t>(counts.wins), 1.0);
    groups.insert(groups.end(), static_cast<std::size_t>(counts.draws), 0.5);
    groups.insert(groups.end(), static_cast<std::size_t>(counts.losses), 0.0);
    const auto by_games = estimate_from_counts(counts);
    const auto by_groups = estimate_from_groups(groups);
    ASSERT_TRUE(by_games && by_groups);
    EXPECT_EQ(by_groups->samples, by_games->samples);
    EXPECT_NEAR(by_groups->score, by_games->score, 1e-14);
    EXPECT_NEAR(by_groups->variance, by_games->variance, 1e-14);
    EXPECT_NEAR(by_groups->elo, by_games->elo, 1e-9);
    // EXPECT_NEAR cannot compare two infinities, because their difference is NaN, so infinite
    // errors are compared exactly.
    if (by_games->error_is_finite())
      EXPECT_NEAR(by_groups->error_95, by_games->error_95, 1e-9);
    else
      EXPECT_EQ(by_groups->error_95, by_games->error_95);
  }
}

TEST(EstimateFromGroups, RejectsScoresOutsideZeroToOne) {
  // An empty list gives no estimate rather than an error, while a score below 0, above 1 or NaN
  // throws.
  EXPECT_FALSE(estimate_from_groups({}).has_value());
  for (double bad : {-0.01, 1.01, std::nan("")}) {
    const std::vector<double> groups = {0.5, bad};
    EXPECT_THROW(estimate_from_groups(groups), std::invalid_argument) << bad;
  }
  // Negative counts, and a negative third argument to estimate_from_moments, are refused too.
  EXPECT_THROW(estimate_from_counts({-1, 2, 3}), std::invalid_argument);
  EXPECT_THROW(estimate_from_moments(3, 0.5, -0.1), std::invalid_argument);
}

// The running moments must match the two-pass result, with the variance divided by n rather than n
// − 1; here the mean is 4.375 / 8 = 0.546875.
TEST(ScoreMoments, MatchesTheTwoPassMeanAndVariance) {
  const std::vector<double> scores = {0.25, 1.0, 0.5, 0.75, 0.5, 0.0, 0.875, 0.5};
  ScoreMoments moments;
  for (double s : scores) moments.add(s);
  double mean = 0;
  for (double s : scores) mean += s;
  mean /= static_cast<double>(scores.size());
  double variance = 0;
  for (double s : scores) variance += (s - mean) * (s - mean);
  variance /= static_cast<double>(scores.size());
  EXPECT_EQ(moments.count(), 8);
  EXPECT_NEAR(moments.mean(), mean, 1e-15);
  EXPECT_NEAR(moments.variance(), variance, 1e-15);
}

TEST(LikelihoodOfSuperiority, EvenWithoutDecisiveGamesAndComplementary) {
  // With no decisive games, or with as many wins as losses, neither side is favoured.
  EXPECT_DOUBLE_EQ(likelihood_of_superiority({0, 0, 0}), 0.5);
  EXPECT_DOUBLE_EQ(likelihood_of_superiority({0, 12, 0}), 0.5);
  EXPECT_DOUBLE_EQ(likelihood_of_superiority({7, 3, 7}), 0.5);
  // Swapping wins and losses gives the complement.
  EXPECT_NEAR(likelihood_of_superiority({30, 5, 12}) + likelihood_of_superiority({12, 5, 30}), 1.0, 1e-15);
  EXPECT_GT(likelihood_of_superiority({30, 5, 12}), 0.99);
}

TEST(FormatElo, SignsInfinitiesAndNoEstimate) {
  // One decimal by default, always with a sign; −0.01 rounds to zero and shows as +0.0.
  EXPECT_EQ(format_elo(12.345), "+12.3");
  EXPECT_EQ(format_elo(-4.0, 2), "-4.00");
  EXPECT_EQ(format_elo(-0.01), "+0.0");
  EXPECT_EQ(format_elo(kInfinity), "+inf");
  EXPECT_EQ(format_elo(-kInfinity), "-inf");
  EXPECT_EQ(format_estimate(std::nullopt), "n/a");
  EXPECT_EQ(format_estimate(estimate_from_counts({3, 0, 0})), "+inf +/- inf");
  EXPECT_EQ(format_estimate(estimate_from_counts({0, 4, 0})), "+0.0 +/- 0.0");
  // 30 wins, 40 draws and 30 losses give an even score, printed here with no decimals.
  EXPECT_EQ(format_estimate(estimate_from_counts({30, 40, 30}), 0), "+0 +/- 53");
}

}  // namespace
}  // namespace arena::judging

// The free-for-all rating: the directions of an update, ties, the floor on
// the shrink of σ², and bad input. Exact values are in reference_test.cpp.
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <vector>

#include "judging/plackett_luce.h"

namespace arena::judging {
namespace {

TEST(PlackettLuce, TheWinnerGainsWhatTheLoserLosesBetweenEqualPlayers) {
  // Two players start at initial_rating, whose mean is 25, and the first is ranked ahead.
  const std::vector<Rating> before(2, initial_rating());
  const std::vector<int> ranks = {1, 2};
  const std::vector<Rating> after = plackett_luce_update(before, ranks);
  EXPECT_GT(after[0].mu, 25.0);
  // Between equal players the two shifts mirror each other, and σ shrinks equally for both.
  EXPECT_NEAR(after[0].mu - 25.0, 25.0 - after[1].mu, 1e-12);
  EXPECT_NEAR(after[0].sigma, after[1].sigma, 1e-12);
  EXPECT_LT(after[0].sigma, before[0].sigma);
  // conservative() lies below the mean.
  EXPECT_LT(after[0].conservative(), after[0].mu);
}

TEST(PlackettLuce, EqualPlayersThatTieKeepTheirMeans) {
  const std::vector<Rating> before(4, initial_rating());
  const std::vector<int> ranks = {1, 1, 1, 1};
  // With all four tied, the means stay at 25 but each σ still shrinks.
  for (const Rating& r : plackett_luce_update(before, ranks)) {
    EXPECT_NEAR(r.mu, 25.0, 1e-12);
    EXPECT_LT(r.sigma, before[0].sigma);
  }
}

// Places follow the order of the ranks; tied places get one value.
TEST(PlackettLuce, MeansFollowThePlaces) {
  const std::vector<Rating> before(5, initial_rating());
  // Player 1 is first, player 4 second, players 0 and 3 share third, and player 2 is fifth.
  const std::vector<int> ranks = {3, 1, 5, 3, 2};
  const std::vector<Rating> after = plackett_luce_update(before, ranks);
  EXPECT_GT(after[1].mu, after[4].mu);
  EXPECT_GT(after[4].mu, after[0].mu);
  EXPECT_DOUBLE_EQ(after[0].mu, after[3].mu);
  EXPECT_GT(after[0].mu, after[2].mu);
}

// Last of eight with a huge σ next to sure players: the unfloored factor
// 1 − Δ would be negative; κ keeps σ² at κ times its value.
TEST(PlackettLuce, KappaFloorsTheShrinkOfSigmaSquared) {
  // Seven near-certain players and one player with σ of 1000, placed last.
  std::vector<Rating> before(8, Rating{25.0, 0.001});
  before[7].sigma = 1000.0;
  const std::vector<int> ranks = {1, 2, 3, 4, 5, 6, 7, 8};
  PlackettLuceParameters parameters;
  const std::vector<Rating> after = plackett_luce_update(before, ranks, parameters);
  // The expected σ² is the old σ² plus τ², multiplied by κ.
  const double variance = 1000.0 * 1000.0 + parameters.tau * parameters.tau;
  EXPECT_NEAR(after[7].sigma, std::sqrt(variance * parameters.kappa), 1e-9);
}

TEST(PlackettLuce, FarApartMeansStayFinite) {
  const std::vector<Rating> before = {{1e6, 1.0}, {0.0, 8.0}, {-1e6, 3.0}};
  // The ranks reverse the means: the player with a mean of 10^6 finishes last, and the one with
  // −10^6 finishes first.
  const std::vector<int> ranks = {3, 2, 1};
  for (const Rating& r : plackett_luce_update(before, ranks)) {
    EXPECT_TRUE(std::isfinite(r.mu));
    EXPECT_TRUE(std::isfinite(r.sigma));
    EXPECT_GT(r.sigma, 0.0);
  }
}

TEST(PlackettLuce, RejectsBadInput) {
  // Refused inputs: a single player, ranks that differ in size from the ratings, a zero σ, and β
  // set to 0.
  const std::vector<Rating> one(1, initial_rating());
  const std::vector<int> one_rank = {1};
  EXPECT_THROW(plackett_luce_update(one, one_rank), std::invalid_argument);
  const std::vector<Rating> two(2, initial_rating());
  EXPECT_THROW(plackett_luce_update(two, one_rank), std::invalid_argument);
  const std::vector<Rating> zero_sigma = {{25.0, 0.0}, {25.0, 1.0}};
  const std::vector<int> ranks = {1, 2};
  EXPECT_THROW(plackett_luce_update(zero_sigma, ranks), std::invalid_argument);
  PlackettLuceParameters no_beta;
  no_beta.beta = 0;
  EXPECT_THROW(plackett_luce_update(two, ranks, no_beta), std::invalid_argument);
}

TEST(FreeForAllRatings, OnlySeatedPlayersMoveAndASeatIsOnePlayer) {
  // Four players start at initial_rating, and the match seats only players 3, 1 and 0.
  FreeForAllRatings ratings(4);
  const std::size_t seats[] = {3, 1, 0};
  const Fate fates[] = {Fate::survived(), Fate::died_in_round(4), Fate::died_in_round(9)};
  ratings.add_match(seats, fates);
  // Player 3 survived, and player 0 died in round 9, after player 1 in round 4, so the means
  // follow the order 3, 0, 1.
  EXPECT_GT(ratings.rating(3).mu, ratings.rating(0).mu);
  EXPECT_GT(ratings.rating(0).mu, ratings.rating(1).mu);
  // Player 2 sat out and keeps exactly the initial values, 25 and 25/3.
  EXPECT_EQ(ratings.rating(2).mu, 25.0);
  EXPECT_EQ(ratings.rating(2).sigma, 25.0 / 3.0);

  // The same player in two seats, and an index past the last player, are both refused, and the
  // failed calls leave player 2 unchanged.
  const std::size_t twice[] = {2, 2};
  const Fate two_fates[] = {Fate::survived(), Fate::died_in_round(1)};
  EXPECT_THROW(ratings.add_match(twice, two_fates), std::invalid_argument);
  const std::size_t unknown[] = {2, 4};
  EXPECT_THROW(ratings.add_match(unknown, two_fates), std::invalid_argument);
  EXPECT_EQ(ratings.rating(2).mu, 25.0);
}

}  // namespace
}  // namespace arena::judging

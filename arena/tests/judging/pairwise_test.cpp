// Who outlived whom, and the counts and ranks that come from it.
#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "judging/pairwise.h"

namespace arena::judging {
namespace {

const Fate kSurvived = Fate::survived();
Fate died(int round) { return Fate::died_in_round(round); }

// Each case is checked as given and, through the score sum, in reverse: a win and a loss give 1 +
// 0, and a draw gives 0.5 + 0.5.
TEST(PairwiseOutcome, LaterDeathWinsSurvivorsOutliveEveryDeathEqualFatesDraw) {
  struct Case {
    Fate a, b;
    Outcome expected;
  };
  const Case cases[] = {
      {kSurvived, kSurvived, Outcome::kDraw}, {kSurvived, died(200), Outcome::kWin},
      {died(1), kSurvived, Outcome::kLoss},   {died(5), died(3), Outcome::kWin},
      {died(3), died(5), Outcome::kLoss},     {died(4), died(4), Outcome::kDraw},
  };
  for (const Case& c : cases) {
    // On failure, the death rounds of both fates are printed.
    EXPECT_EQ(pairwise_outcome(c.a, c.b), c.expected) << c.a.death_round() << " vs " << c.b.death_round();
    EXPECT_DOUBLE_EQ(outcome_score(pairwise_outcome(c.a, c.b)) + outcome_score(pairwise_outcome(c.b, c.a)), 1.0);
  }
}

// Death rounds start at 1, so 0 and negative rounds throw.
TEST(PairwiseOutcome, ADeathRoundStartsAtOne) {
  EXPECT_THROW(Fate::died_in_round(0), std::invalid_argument);
  EXPECT_THROW(Fate::died_in_round(-3), std::invalid_argument);
  EXPECT_FALSE(died(1).is_survivor());
}

TEST(PairCounts, ScoreAndReversal) {
  PairCounts counts;
  EXPECT_DOUBLE_EQ(counts.score(), 0.5);  // no game
  for (Outcome o : {Outcome::kWin, Outcome::kWin, Outcome::kDraw, Outcome::kLoss}) counts.add(o);
  EXPECT_EQ(counts, (PairCounts{2, 1, 1}));
  // Two wins and a draw give 2.5 points out of 4, and the reversed counts give the other 1.5.
  EXPECT_DOUBLE_EQ(counts.score(), 2.5 / 4);
  EXPECT_DOUBLE_EQ(counts.reversed().score(), 1.5 / 4);
}

TEST(PairTable, RotatedSeatsAddUpPerPlayerBothWays) {
  PairTable table(4);
  // Player 2 sits in seat 0, and so on; then the seats rotate.
  const std::size_t first[] = {2, 0, 1, 3};
  const Fate first_fates[] = {kSurvived, died(7), died(7), died(2)};
  table.add_match(first, first_fates);
  const std::size_t second[] = {0, 1, 3, 2};
  const Fate second_fates[] = {died(9), kSurvived, died(9), died(1)};
  table.add_match(second, second_fates);

  // Player 2 survived match 1, where player 0 died in round 7. In match 2, player 2 died in round
  // 1, before player 0 in round 9. That makes one win and one loss.
  EXPECT_EQ(table.counts(2, 0), (PairCounts{1, 0, 1}));
  // Players 0 and 1 both died in round 7 (a draw), then 1 survived while 0 died (a loss).
  EXPECT_EQ(table.counts(0, 1), (PairCounts{0, 1, 1}));
  EXPECT_EQ(table.counts(0, 3), (PairCounts{1, 1, 0}));
  EXPECT_EQ(table.counts(3, 2), (PairCounts{1, 0, 1}));
  // Every pair met twice, no player has counts against itself, and each pair's counts are the
  // reverse of the other order.
  for (std::size_t a = 0; a < 4; ++a) {
    EXPECT_EQ(table.counts(a, a), PairCounts{});
    for (std::size_t b = 0; b < 4; ++b) {
      EXPECT_EQ(table.counts(a, b), table.counts(b, a).reversed()) << a << " " << b;
      if (a != b) {
        EXPECT_EQ(table.counts(a, b).games(), 2);
      }
    }
  }
}

// Player 0 holds seats 0 and 1. Each of its seats is set against player 1 on its own, giving a win
// (survivor against round 5) and a loss (round 3 against round 5). No pair of player 0 with itself
// is counted.
TEST(PairTable, TwoSeatsOfOnePlayerAreNoPair) {
  PairTable table(2);
  const std::size_t seats[] = {0, 0, 1};
  const Fate fates[] = {kSurvived, died(3), died(5)};
  table.add_match(seats, fates);
  EXPECT_EQ(table.counts(0, 0), PairCounts{});
  EXPECT_EQ(table.counts(0, 1), (PairCounts{1, 0, 1}));
}

TEST(PairTable, RejectsMismatchedSpansAndUnknownPlayers) {
  PairTable table(2);
  const std::size_t seats[] = {0, 1};
  const Fate one_fate[] = {kSurvived};
  EXPECT_THROW(table.add_match(seats, one_fate), std::invalid_argument);
  const std::size_t unknown[] = {0, 2};
  const Fate fates[] = {kSurvived, kSurvived};
  EXPECT_THROW(table.add_match(unknown, fates), std::invalid_argument);
  // The failed calls leave the table empty, and asking for a player beyond the table throws
  // out_of_range.
  EXPECT_EQ(table.counts(0, 1).games(), 0);  // nothing half-added
  EXPECT_THROW(table.counts(0, 2), std::out_of_range);
}

TEST(RanksFromFates, LaterDeathRanksHigherAndEqualFatesTie) {
  struct Case {
    std::vector<Fate> fates;
    std::vector<int> ranks;
  };
  // Equal fates share a rank, and the next rank skips past them. In the first case the round-5
  // death is 2 and the two round-3 deaths share 3. In the second the survivors share 1, so round 7
  // is 3 and round 2 is 4.
  const Case cases[] = {
      {{kSurvived, died(3), died(5), died(3)}, {1, 3, 2, 3}},
      {{kSurvived, kSurvived, died(2), died(7)}, {1, 1, 4, 3}},
      {{died(6), died(6), died(6)}, {1, 1, 1}},
      {{died(1), kSurvived}, {2, 1}},
      {{}, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(ranks_from_fates(c.fates), c.ranks);
}

}  // namespace
}  // namespace arena::judging

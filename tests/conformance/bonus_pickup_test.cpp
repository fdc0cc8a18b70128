// The bonus pickup: onto a reachable bonus cell (codes 104 to 106) no more
// dangerous than the own cell, by 100 draws; its result ends the turn.
#include <climits>

#include "library_fixture.h"

namespace ia_test {
namespace {

// A 5 x 5 board, the own player (ID 0) at (0, 0) at level 3, three moves
// (a window of side 9 from -4 to +4); the host moves the player.
class BonusPickup : public LibraryTest {
 protected:
  // The own cell holds code 0 at level 3, the bar a bonus must not exceed.
  void SetUp() override {
    start_game(5, 5);
    host.deplacements_restants = 3;
    host.aller_xy_moves_player = true;
    place_own(0, 0);
    set_mirror(0, 0, 0, 3);
  }

  // The move order is followed by a read-back of the own player's position.
  static Log move_to(std::int32_t x, std::int32_t y) {
    return {"aller_xy(" + std::to_string(x) + "," + std::to_string(y) + ")", "position_x(0)", "position_y(0)"};
  }
  // Each candidate that passes the level test asks the distance twice, then asks the moves left
  // again.
  static Log reachability(const std::string& cell) {
    return {"distance" + cell, "distance" + cell, "deplacements_restants()"};
  }
  // The move order sits three calls from the end, before the two read-backs.
  std::string last_move() const { return host.calls().at(host.calls().size() - 3).text(); }
  // Every run that gets past the first check starts with these two queries; the second one sizes
  // the window.
  static inline const Log kTwoQueries = {"deplacements_restants()", "deplacements_restants()"};
};

TEST_F(BonusPickup, KeepsTheLastReachableBonusAtTheLowestLevel) {
  set_mirror(1, 0, CASE_BONUS_BOMBE, 3);
  set_mirror(0, 1, CASE_BONUS_DEPLACEMENT, 4);
  set_mirror(1, 1, CASE_BONUS_PUISSANCE, 0);
  set_mirror(2, 1, CASE_BONUS_PUISSANCE, 0);
  // With side 9 and offset -4, the pairs draw (1, 0), (0, 1), (1, 1), (1, 1), (1, 0) and (2, 1),
  // then the zeros draw (-4, -4), off the board; (0, 1) at level 4 is above the own 3 and asks no
  // distance, and the later (1, 0) at level 3 is above the chosen 0.
  random.script({5, 4, 4, 5, 5, 5, 5, 4, 6, 5}, 0);
  // What the trace holds at each moves query.
  std::vector<std::string> trace_at_queries;
  // The hook records the trace at each moves query: the banner appears between the first and
  // second queries, so a run that ends at the first query prints nothing.
  host.on_call = [&](const HostCall& call) {
    if (call.service == "deplacements_restants") trace_at_queries.push_back(trace.text());
  };
  EXPECT_EQ(bonus(), 1);
  EXPECT_EQ(host.call_log(),
            concat({kTwoQueries, reachability("(1,0)"), reachability("(1,1)"), reachability("(2,1)"), move_to(1, 1)}));
  // The draws always run to 100, two values each, even after a candidate is found.
  EXPECT_EQ(random.taken(), 200);
  EXPECT_EQ(PLAYERS[0].x, 1);
  EXPECT_EQ(PLAYERS[0].y, 1);
  EXPECT_EQ(trace.text(), "=> Bonus\n");
  ASSERT_GE(trace_at_queries.size(), 2u);
  EXPECT_EQ(trace_at_queries[0], "");
  EXPECT_EQ(trace_at_queries[1], "=> Bonus\n");
}

TEST_F(BonusPickup, NoMoveLeftReturnsZeroSilently) {
  // Zero moves at the first query returns 0 before any banner or draw.
  host.deplacements_restants = 0;
  EXPECT_EQ(bonus(), 0);
  EXPECT_EQ(host.call_log(), Log{"deplacements_restants()"});
  EXPECT_EQ(trace.text(), "");
  EXPECT_EQ(random.taken(), 0);
  EXPECT_EQ(PLAYERS[0].x, 0);
}

TEST_F(BonusPickup, NoReachableBonusOrdersTheOwnCell) {
  // The empty cell passes the level test and is checked for reach, but it is no bonus, so it is
  // refused and the own cell is ordered.
  set_mirror(1, 0, CASE_VIDE, 0);
  random.script({5, 4}, 0);
  EXPECT_EQ(bonus(), 1);
  EXPECT_EQ(host.call_log(), concat({kTwoQueries, reachability("(1,0)"), move_to(0, 0)}));
  EXPECT_EQ(trace.text(), "=> Bonus\n");
  EXPECT_EQ(random.taken(), 200);
}

TEST_F(BonusPickup, SafeOwnCellStillDrawsButOnlySafeBonusesQualify) {
  // Unlike the escape, a safe own cell does not end the run early; it only bars bonuses above
  // level 0.
  set_mirror(0, 0, 0, 0);
  set_mirror(1, 0, CASE_BONUS_BOMBE, 0);      // accepted
  set_mirror(0, 1, CASE_BONUS_PUISSANCE, 1);  // more dangerous than the own cell
  random.script({5, 4, 4, 5}, 0);
  EXPECT_EQ(bonus(), 1);
  EXPECT_EQ(host.call_log(), concat({kTwoQueries, reachability("(1,0)"), move_to(1, 0)}));
}

TEST_F(BonusPickup, LaterDrawWinsATieAndAHigherLevelThanTheChosenIsSkipped) {
  // Every distance is 1, below the 3 moves, so only the levels decide.
  host.distance = [](std::int32_t, std::int32_t) { return 1; };
  set_mirror(1, 0, CASE_BONUS_BOMBE, 1);
  set_mirror(0, 1, CASE_BONUS_PUISSANCE, 2);  // no higher than the own 3, but above the chosen 1
  set_mirror(1, 1, CASE_BONUS_DEPLACEMENT, 1);
  // The pairs draw (1, 0), (0, 1) and (1, 1); the tie at level 1 goes to the later (1, 1).
  random.script({5, 4, 4, 5, 5, 5}, 0);
  EXPECT_EQ(bonus(), 1);
  EXPECT_EQ(host.call_log(), concat({kTwoQueries, reachability("(1,0)"), reachability("(1,1)"), move_to(1, 1)}));
}

TEST_F(BonusPickup, DistanceEqualToTheMovesLeftIsOutOfReach) {
  // A distance of 3 with 3 moves left fails, so the bonus at (1, 0) is refused.
  host.distance = [](std::int32_t, std::int32_t) { return 3; };
  set_mirror(1, 0, CASE_BONUS_BOMBE, 0);
  random.script({5, 4}, 0);
  EXPECT_EQ(bonus(), 1);
  EXPECT_EQ(last_move(), "aller_xy(0,0)");
}

// The second distance is compared with a count of moves asked afresh, not
// with the count that sized the window; the first only has to be positive.
struct BonusReach {
  std::int32_t first_distance;
  std::int32_t second_distance;
  std::int32_t fresh_moves;
  bool accepted;
};

class BonusReachability : public BonusPickup, public ::testing::WithParamInterface<BonusReach> {};

TEST_P(BonusReachability, SecondDistanceIsComparedWithAFreshCountOfMoves) {
  const BonusReach c = GetParam();
  // The first two answers, 3 and 3, pass the check and size the window; every later answer is
  // fresh_moves.
  host.deplacements_restants = AnswerSequence({3, 3}, c.fresh_moves);  // window side 9
  // For the candidate, the first distance query answers first_distance and the second answers
  // second_distance.
  host.distance = distance_answers(AnswerSequence({c.first_distance, c.second_distance}, 0));
  set_mirror(1, 0, CASE_BONUS_BOMBE, 0);
  random.script({5, 4}, 0);
  EXPECT_EQ(bonus(), 1);
  EXPECT_EQ(host.call_log(), concat({kTwoQueries, reachability("(1,0)"), c.accepted ? move_to(1, 0) : move_to(0, 0)}));
}

INSTANTIATE_TEST_SUITE_P(Answers, BonusReachability,
                         ::testing::Values(BonusReach{1, 1, 3, true}, BonusReach{1, 3, 3, false},
                                           BonusReach{7, 2, 3, true}, BonusReach{1, 3, 4, true},
                                           BonusReach{1, 2, 2, false}));

struct BonusCode {
  std::int32_t code;
  bool accepted;
};

class BonusTarget : public BonusPickup, public ::testing::WithParamInterface<BonusCode> {};

TEST_P(BonusTarget, OnlyCodes104To106AreBonuses) {
  set_mirror(1, 0, GetParam().code, 0);
  random.script({5, 4}, 0);
  EXPECT_EQ(bonus(), 1);
  EXPECT_EQ(last_move(), GetParam().accepted ? "aller_xy(1,0)" : "aller_xy(0,0)");
}

INSTANTIATE_TEST_SUITE_P(Codes, BonusTarget,
                         ::testing::Values(BonusCode{CASE_BONUS_BOMBE, true}, BonusCode{CASE_BONUS_PUISSANCE, true},
                                           BonusCode{CASE_BONUS_DEPLACEMENT, true}, BonusCode{103, false},
                                           BonusCode{107, false}, BonusCode{CASE_VIDE, false}, BonusCode{0, false},
                                           BonusCode{1, false}, BonusCode{CASE_FEU, false},
                                           BonusCode{CASE_BOMBE, false}, BonusCode{111, false},
                                           BonusCode{-104, false}));

TEST_F(BonusPickup, NegativeMovesPrintDrawAndOrderTheOwnCell) {
  host.deplacements_restants = -1;
  set_mirror(1, 1, CASE_BONUS_BOMBE, 0);
  // The side is -3: 0 % -3 is 0 and the offset is +1, so every draw lands at (1, 1), asks the
  // distance twice and is never chosen.
  random.script({}, 0);  // side -3: every draw at (1, 1)
  EXPECT_EQ(bonus(), 1);
  EXPECT_EQ(trace.text(), "=> Bonus\n");
  EXPECT_EQ(random.taken(), 200);
  EXPECT_EQ(host.count("distance"), 200);
  EXPECT_EQ(last_move(), "aller_xy(0,0)");
}

TEST_F(BonusPickup, SecondAnswerOfZeroMeansNoDrawAndAMoveToTheOwnCell) {
  // A second answer of 0 leaves a window of side 0: nothing is drawn, yet the banner is printed
  // and the own cell ordered.
  host.deplacements_restants = AnswerSequence({3, 0}, 3);
  EXPECT_EQ(bonus(), 1);
  EXPECT_EQ(host.call_log(), concat({kTwoQueries, move_to(0, 0)}));
  EXPECT_EQ(trace.text(), "=> Bonus\n");
  EXPECT_EQ(random.taken(), 0);
}

TEST_F(BonusPickup, ExtremeMoveCountsStillTakeTwoHundredValues) {
  // Three times INT_MAX or INT_MIN goes past 32 bits; the draws still take 200 values, but none of
  // them reaches a distance query.
  for (const std::int32_t moves : {INT_MAX, INT_MIN}) {
    host.deplacements_restants = moves;
    host.clear_calls();
    random.script({}, 0);
    EXPECT_EQ(bonus(), 1) << moves;
    EXPECT_EQ(random.taken(), 200) << moves;
    EXPECT_EQ(host.count("distance"), 0) << moves;
    EXPECT_EQ(last_move(), "aller_xy(0,0)") << moves;
  }
}

}  // namespace
}  // namespace ia_test

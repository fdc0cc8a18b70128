// The escape move: off a dangerous cell to the least dangerous cell that
// can be reached this turn, by 100 draws from the sampling window.
#include <climits>

#include "library_fixture.h"

namespace ia_test {
namespace {

// A 5 x 5 board, the own player (ID 0) at (0, 0) at level 3, two moves;
// the host moves the player when ordered to.
class EscapeMove : public LibraryTest {
 protected:
  // Two moves give a window of side 6, from -3 to +2 around the own cell; level 3 makes the own
  // cell dangerous.
  void SetUp() override {
    start_game(5, 5);
    host.deplacements_restants = 2;
    host.aller_xy_moves_player = true;
    place_own(0, 0);
    set_mirror(0, 0, 0, 3);
  }

  // The calls that end every run that reaches the draws.
  static Log move_to(std::int32_t x, std::int32_t y) {
    return {"aller_xy(" + std::to_string(x) + "," + std::to_string(y) + ")", "position_x(0)", "position_y(0)"};
  }
  // Each candidate that passes the level test asks the distance twice, then asks the moves left
  // again.
  static Log reachability(const std::string& cell) {
    return {"distance" + cell, "distance" + cell, "deplacements_restants()"};
  }
  // Every run past the first check begins with two moves queries, and the second one sizes the
  // window.
  static inline const Log kTwoQueries = {"deplacements_restants()", "deplacements_restants()"};
};

TEST_F(EscapeMove, KeepsTheLastReachableStandableCellNoMoreDangerous) {
  set_mirror(1, 0, CASE_VIDE, 3);
  set_mirror(0, 1, CASE_MUR, 0);
  set_mirror(2, 2, CASE_VIDE, 0);
  // The pairs draw (1, 0), (0, 1) and (2, 2), then the zeros draw (-3, -3), off the board; (1, 0)
  // at level 3 equals the own level and is accepted, the wall at (0, 1) is checked for reach and
  // then refused, and (2, 2) is checked but not taken.
  random.script({4, 3, 3, 4, 5, 5}, 0);
  EXPECT_EQ(fuite(), 1);
  EXPECT_EQ(host.call_log(),
            concat({kTwoQueries, reachability("(1,0)"), reachability("(0,1)"), reachability("(2,2)"), move_to(1, 0)}));
  EXPECT_EQ(random.taken(), 200);
  EXPECT_EQ(PLAYERS[0].x, 1);
  EXPECT_EQ(PLAYERS[0].y, 0);
  // The escape prints no banner.
  EXPECT_EQ(trace.text(), "");
}

TEST_F(EscapeMove, NoMoveLeftReturnsZeroAfterOneQuery) {
  // Zero moves returns 0 at the first query, with no draw.
  host.deplacements_restants = 0;
  EXPECT_EQ(fuite(), 0);
  EXPECT_EQ(host.call_log(), Log{"deplacements_restants()"});
  EXPECT_EQ(random.taken(), 0);
  EXPECT_EQ(PLAYERS[0].x, 0);
  EXPECT_EQ(PLAYERS[0].y, 0);
}

TEST_F(EscapeMove, SafeOwnCellReturnsTwoAfterTwoQueries) {
  // Level 0 on the own cell returns 2 after the second query, with no draw and no read-back, so
  // the record keeps x = 0.
  set_mirror(0, 0, 0, 0);
  host.players[0].x = 4;  // a read-back would show
  EXPECT_EQ(fuite(), 2);
  EXPECT_EQ(host.call_log(), kTwoQueries);
  EXPECT_EQ(random.taken(), 0);
  EXPECT_EQ(PLAYERS[0].x, 0);
}

TEST_F(EscapeMove, NegativeOwnLevelCountsAsDangerAndOnlyLowerLevelsQualify) {
  // A level below zero still counts as danger: the draws run, and only cells at -2 or lower pass,
  // so (1, 0) at 0 asks no distance.
  set_mirror(0, 0, 0, -2);
  set_mirror(1, 0, CASE_VIDE, 0);   // above -2: no distance query
  set_mirror(0, 1, CASE_VIDE, -3);  // accepted
  random.script({4, 3, 3, 4}, 0);
  EXPECT_EQ(fuite(), 1);
  EXPECT_EQ(host.call_log(), concat({kTwoQueries, reachability("(0,1)"), move_to(0, 1)}));
}

TEST_F(EscapeMove, NoCandidateOrdersTheOwnCell) {
  // With all values 0, every draw lands at (-3, -3), off the board, and asks nothing.
  random.script({}, 0);  // every draw at (-3, -3)
  EXPECT_EQ(fuite(), 1);
  EXPECT_EQ(host.call_log(), concat({kTwoQueries, move_to(0, 0)}));
  EXPECT_EQ(random.taken(), 200);
}

TEST_F(EscapeMove, EqualLevelReplacesAndAHigherOneThanTheChosenIsSkipped) {
  // Every distance is 1, below the 2 moves, so only the levels decide; the pairs draw (1, 0), (0,
  // 1) and (1, 1).
  host.distance = [](std::int32_t, std::int32_t) { return 1; };
  set_mirror(1, 0, CASE_VIDE, 1);  // accepted
  set_mirror(0, 1, CASE_VIDE, 2);  // below the own 3 but above the chosen 1
  set_mirror(1, 1, CASE_VIDE, 1);  // same level: replaces
  random.script({4, 3, 3, 4, 4, 4}, 0);
  EXPECT_EQ(fuite(), 1);
  EXPECT_EQ(host.call_log(), concat({kTwoQueries, reachability("(1,0)"), reachability("(1,1)"), move_to(1, 1)}));
}

struct DistanceCase {
  std::int32_t distance;
  bool accepted;
  bool second_query;
};

class EscapeDistance : public EscapeMove, public ::testing::WithParamInterface<DistanceCase> {};

// A first distance of 0 or less refuses the cell after one query; a positive one is asked again
// and must be below the 2 moves left, so only 1 passes.
TEST_P(EscapeDistance, MustBePositiveAndBelowTheMovesLeft) {
  const DistanceCase c = GetParam();
  host.distance = [&](std::int32_t, std::int32_t) { return c.distance; };
  set_mirror(1, 0, CASE_VIDE, 0);
  random.script({4, 3}, 0);
  EXPECT_EQ(fuite(), 1);
  // When the first distance is refused, the second distance and the moves query are left out of
  // the log.
  const Log checks = c.second_query ? reachability("(1,0)") : Log{"distance(1,0)"};
  EXPECT_EQ(host.call_log(), concat({kTwoQueries, checks, c.accepted ? move_to(1, 0) : move_to(0, 0)}));
}

INSTANTIATE_TEST_SUITE_P(Distances, EscapeDistance,
                         ::testing::Values(DistanceCase{1, true, true}, DistanceCase{2, false, true},
                                           DistanceCase{INT_MAX, false, true}, DistanceCase{0, false, false},
                                           DistanceCase{-1, false, false}, DistanceCase{INT_MIN, false, false}));

// The first distance only has to be positive; the second is compared with
// a count of moves asked afresh, not with the count that sized the window.
struct ReachCase {
  std::int32_t first_distance;
  std::int32_t second_distance;
  std::int32_t fresh_moves;
  bool accepted;
};

class EscapeReachability : public EscapeMove, public ::testing::WithParamInterface<ReachCase> {};

TEST_P(EscapeReachability, SecondDistanceIsComparedWithAFreshCountOfMoves) {
  const ReachCase c = GetParam();
  // The first two answers, 2 and 2, pass the check and set side 6; every later answer is
  // fresh_moves.
  host.deplacements_restants = AnswerSequence({2, 2}, c.fresh_moves);  // window side 6
  host.distance = distance_answers(AnswerSequence({c.first_distance, c.second_distance}, 0));
  set_mirror(1, 0, CASE_VIDE, 0);
  random.script({4, 3}, 0);
  EXPECT_EQ(fuite(), 1);
  EXPECT_EQ(host.call_log(), concat({kTwoQueries, reachability("(1,0)"), c.accepted ? move_to(1, 0) : move_to(0, 0)}));
}

INSTANTIATE_TEST_SUITE_P(Answers, EscapeReachability,
                         ::testing::Values(ReachCase{1, 1, 2, true}, ReachCase{1, 2, 2, false},
                                           ReachCase{5, 1, 2, true}, ReachCase{1, 4, 5, true},
                                           ReachCase{1, 1, 1, false}));

struct DestinationCode {
  std::int32_t code;
  bool accepted;
};

class EscapeDestination : public EscapeMove, public ::testing::WithParamInterface<DestinationCode> {};

// Code 0 is refused while the other player codes 1 and -1 pass; 103, 107, the bonuses, fire and
// 111 pass as well.
TEST_P(EscapeDestination, RefusesWallsBlocksBombsAndCodeZeroOnly) {
  set_mirror(1, 0, GetParam().code, 0);
  random.script({4, 3}, 0);
  EXPECT_EQ(fuite(), 1);
  EXPECT_EQ(PLAYERS[0].x, GetParam().accepted ? 1 : 0);
  // The move order comes three calls from the end, before the two read-backs.
  EXPECT_EQ(host.calls().at(host.calls().size() - 3).text(), GetParam().accepted ? "aller_xy(1,0)" : "aller_xy(0,0)");
}

INSTANTIATE_TEST_SUITE_P(Codes, EscapeDestination,
                         ::testing::Values(DestinationCode{CASE_MUR, false}, DestinationCode{0, false},
                                           DestinationCode{CASE_BLOC, false}, DestinationCode{CASE_BOMBE, false},
                                           DestinationCode{CASE_BOMBE_JOUEUR, false}, DestinationCode{CASE_VIDE, true},
                                           DestinationCode{1, true}, DestinationCode{-1, true},
                                           DestinationCode{103, true}, DestinationCode{CASE_BONUS_BOMBE, true},
                                           DestinationCode{CASE_BONUS_PUISSANCE, true},
                                           DestinationCode{CASE_BONUS_DEPLACEMENT, true}, DestinationCode{107, true},
                                           DestinationCode{CASE_FEU, true}, DestinationCode{111, true}));

TEST_F(EscapeMove, MovesReadBackTheOwnRecordOnly) {
  // The read-backs ask for player 2, and record 2 is the only record the moves change.
  start_game(5, 5, 3, 2);
  // Records 0 and 1 are set to (4, 4), so any write to them would show.
  PLAYERS[0] = PLAYERS[1] = Joueur{4, 4, 0, 0, 0, 6};
  place_own(0, 0);
  set_mirror(0, 0, 2, 3);
  set_mirror(1, 0, CASE_VIDE, 0);
  set_mirror(2, 0, CASE_BONUS_PUISSANCE, 0);
  random.script({4, 3}, 0);  // (1, 0) around (0, 0)
  EXPECT_EQ(fuite(), 1);
  // The bonus run starts from (1, 0), where the escape left the own player, so the same pair (4,
  // 3) now draws (2, 0).
  random.script({4, 3}, 0);  // (2, 0) around (1, 0)
  EXPECT_EQ(bonus(), 1);
  EXPECT_EQ(host.call_log(), concat({kTwoQueries,
                                     reachability("(1,0)"),
                                     {"aller_xy(1,0)", "position_x(2)", "position_y(2)"},
                                     kTwoQueries,
                                     reachability("(2,0)"),
                                     {"aller_xy(2,0)", "position_x(2)", "position_y(2)"}}));
  EXPECT_EQ((std::vector<std::int32_t>{PLAYERS[2].x, PLAYERS[2].y}), (std::vector<std::int32_t>{2, 0}));
  for (const int other : {0, 1})
    EXPECT_EQ((std::vector<std::int32_t>{PLAYERS[other].x, PLAYERS[other].y}), (std::vector<std::int32_t>{4, 4}));
}

TEST_F(EscapeMove, NegativeMovesDrawAllTheSameButAcceptNothing) {
  // Negative moves pass the first check, which refuses only zero; side -6 with offset +3 puts
  // every zero draw at (3, 3), on the board.
  host.deplacements_restants = -2;
  random.script({}, 0);  // the window reaches (3, 3): on the board
  EXPECT_EQ(fuite(), 1);
  EXPECT_EQ(host.count("distance"), 200);
  EXPECT_EQ(host.calls().at(host.calls().size() - 3).text(), "aller_xy(0,0)");
  EXPECT_EQ(random.taken(), 200);

  // A safe own cell still returns 2 with negative moves.
  set_mirror(0, 0, 0, 0);
  host.clear_calls();
  EXPECT_EQ(fuite(), 2);
}

TEST_F(EscapeMove, SecondAnswerOfZeroMeansNoDrawAndAMoveToTheOwnCell) {
  // A second answer of 0 leaves side 0: nothing is drawn, and the own cell is ordered.
  host.deplacements_restants = AnswerSequence({2, 0}, 2);
  EXPECT_EQ(fuite(), 1);
  EXPECT_EQ(host.call_log(), concat({kTwoQueries, move_to(0, 0)}));
  EXPECT_EQ(random.taken(), 0);
}

TEST_F(EscapeMove, ExtremeMoveCountsStillTakeTwoHundredValues) {
  // The window side is three times the count: past 32 bits for both.
  for (const std::int32_t moves : {INT_MAX, INT_MIN, INT_MAX / 3 + 1}) {
    host.deplacements_restants = moves;
    host.clear_calls();
    random.script({}, 0);
    EXPECT_EQ(fuite(), 1) << moves;
    EXPECT_EQ(random.taken(), 200) << moves;
    // None of these draws reaches a distance query, yet all 200 values are taken.
    EXPECT_EQ(host.count("distance"), 0) << moves;
    EXPECT_EQ(host.calls().at(host.calls().size() - 3).text(), "aller_xy(0,0)") << moves;
  }
}

struct WindowCase {
  std::int32_t moves;
  int r1;
  int r2;
  std::int32_t x;
  std::int32_t y;
};

class WindowDraw : public LibraryTest, public ::testing::WithParamInterface<WindowCase> {};

// Own level 1 makes the player escape, and distance 0 refuses each candidate after one query, so
// calls[2] names the first draw; each axis is own + value % side - side / 2, so moves 2 and value
// 11 give 10 + 5 - 3 = 12, and moves -1 and value 2 give 10 + 2 + 1 = 13.
TEST_P(WindowDraw, TwoValuesGiveXThenYInASquareOfSideThreeTimesTheMoves) {
  const WindowCase c = GetParam();
  start_game(25, 25);
  place_own(10, 10);
  set_mirror(10, 10, CASE_VIDE, 1);
  host.deplacements_restants = c.moves;
  host.distance = [](std::int32_t, std::int32_t) { return 0; };
  random.script({c.r1, c.r2}, 0);
  fuite();
  ASSERT_GE(host.calls().size(), 3u);
  EXPECT_EQ(host.calls()[2].text(), "distance(" + std::to_string(c.x) + "," + std::to_string(c.y) + ")");
}

// Even sides reach one cell further toward lower coordinates; a negative
// side's remainder keeps the value's sign.
INSTANTIATE_TEST_SUITE_P(Sides, WindowDraw,
                         ::testing::Values(WindowCase{1, 0, 2, 9, 11}, WindowCase{1, 2, 0, 11, 9},
                                           WindowCase{2, 0, 5, 7, 12}, WindowCase{2, 5, 0, 12, 7},
                                           WindowCase{2, 6, 11, 7, 12}, WindowCase{3, 0, 8, 6, 14},
                                           WindowCase{4, 0, 11, 4, 15}, WindowCase{4, 12, 23, 4, 15},
                                           WindowCase{-1, 0, 2, 11, 13}, WindowCase{-2, 0, 5, 13, 18}));

TEST_F(LibraryTest, WindowOfTwoMovesAroundThreeFour) {
  start_game(8, 8);
  place_own(3, 4);
  set_mirror(3, 4, CASE_VIDE, 1);
  host.deplacements_restants = 2;
  host.distance = [](std::int32_t, std::int32_t) { return 0; };
  // 17 % 6 = 5 and 2 % 6 = 2 give (3 + 5 - 3, 4 + 2 - 3) = (5, 3); the zeros give (0, 1); each
  // later 100 leaves 4, so (4, 5).
  random.script({17, 2, 0, 0}, 100);  // then (4, 5) forever
  fuite();
  ASSERT_GE(host.calls().size(), 4u);
  EXPECT_EQ(host.calls()[2].text(), "distance(5,3)");
  EXPECT_EQ(host.calls()[3].text(), "distance(0,1)");
}

TEST_F(LibraryTest, WindowSideComesFromTheSecondAnswerOfMoves) {
  start_game(25, 25);
  place_own(10, 10);
  set_mirror(10, 10, CASE_VIDE, 1);
  host.distance = [](std::int32_t, std::int32_t) { return 0; };
  for (const auto routine : {&fuite, &bonus}) {
    host.clear_calls();
    // The first answer, 1, passes the check and the second, 3, gives side 9 with offset -4, so
    // values 0 and 8 give (6, 14) for both routines.
    host.deplacements_restants = AnswerSequence({1, 3}, 3);  // side 9, not 3
    random.script({0, 8}, 0);
    routine();
    ASSERT_GE(host.calls().size(), 3u);
    EXPECT_EQ(host.calls()[2].text(), "distance(6,14)");
  }
}

}  // namespace
}  // namespace ia_test

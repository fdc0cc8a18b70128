// Refreshing the mirror from the host: contents, danger levels from the
// bombs' blast crosses, and the player records.
#include <climits>

#include "library_fixture.h"

namespace ia_test {
namespace {

using Rows = std::vector<std::vector<std::int32_t>>;

// A 5 x 5 board of empty cells, two players (the refresh reads both).
class BoardRefresh : public LibraryTest {
 protected:
  // Every test here starts on a fresh 5 x 5 board of empty cells with two players.
  void SetUp() override { start_game(5, 5, 2); }

  // Levels of a lone bomb's cross at (2, 2) reaching `reach` cells past its own.
  static Rows lone_cross(std::int32_t reach, std::int32_t level) {
    // Cells off the cross stay 0; reach 0 leaves only the bomb's own cell, and level 0 then gives
    // an all-zero board.
    Rows rows(5, std::vector<std::int32_t>(5, 0));
    // d runs from -reach to reach and sets the same span along index 2 on both axes, so the centre
    // is written twice with the same level.
    for (int d = -reach; d <= reach; ++d) {
      const int along = 2 + d;
      rows[2][static_cast<std::size_t>(along)] = level;
      rows[static_cast<std::size_t>(along)][2] = level;
    }
    return rows;
  }

  // The whole log of a refresh of the 5 x 5 board, with `bomb_calls` after
  // the contenu_case call of (bx, by).
  static Log refresh_log(std::int32_t bx, std::int32_t by, const Log& bomb_calls) {
    Log log;
    // Cells are read with y outer and x inner, so all of y = 0 comes first; a bomb's delay and
    // power queries follow its own contenu_case before the next cell is read.
    for (int y = 0; y < 5; ++y) {
      for (int x = 0; x < 5; ++x) {
        log.push_back("contenu_case(" + std::to_string(x) + "," + std::to_string(y) + ")");
        if (x == bx && y == by) log.insert(log.end(), bomb_calls.begin(), bomb_calls.end());
      }
    }
    // The player records are read after all cells, five queries each, in the order b, x, y, a,
    // power.
    for (int i = 0; i < 2; ++i) {
      const std::string p = "(" + std::to_string(i) + ")";
      log.insert(log.end(), {"info_joueur_b" + p, "position_x" + p, "position_y" + p, "info_joueur_a" + p,
                             "puissance_joueur" + p});
    }
    return log;
  }
};

// Power 6 covers three cells per ray, the bomb's own included; each ray asks the power once per
// covered step and once more to end, so four rays of four queries give 16.
TEST_F(BoardRefresh, LoneBombOfPowerSixCoversTwoCellsEachWay) {
  host.place_bomb(2, 2, 2, 6);
  parse_map();
  EXPECT_EQ(danger_rows(), (Rows{{0, 0, 3, 0, 0}, {0, 0, 3, 0, 0}, {3, 3, 3, 3, 3}, {0, 0, 3, 0, 0}, {0, 0, 3, 0, 0}}));
  EXPECT_EQ(host.call_log(), refresh_log(2, 2, concat({{"delai_bombe(2,2)"}, repeat("puissance_bombe(2,2)", 16)})));
  // The refresh writes nothing to the trace.
  EXPECT_EQ(trace.text(), "");
}

struct PowerCase {
  std::int32_t power;
  std::int32_t reach;  // cells covered past the bomb's own, each way
  // Total puissance_bombe calls over the four rays.
  int power_queries;
};

class BlastLength : public BoardRefresh, public ::testing::WithParamInterface<PowerCase> {};

// A ray covers step d, with the bomb's cell as step 0, while d is below power / 2, and it asks the
// power once more than the steps it covers: power 5 gives 2, so reach 1 and 3 queries a ray, 12 in
// all; power 1 or less covers no step, yet the bomb's cell still takes the level, with one query a
// ray.
TEST_P(BlastLength, HalfThePowerBoundsEachRayIncludingTheBombsCell) {
  const PowerCase c = GetParam();
  host.place_bomb(2, 2, 2, c.power);
  parse_map();
  EXPECT_EQ(danger_rows(), lone_cross(c.reach, 3));
  EXPECT_EQ(host.count("puissance_bombe"), c.power_queries);
}

// Past the edge the ray ends at the edge however large the power.
INSTANTIATE_TEST_SUITE_P(Powers, BlastLength,
                         ::testing::Values(PowerCase{7, 2, 16}, PowerCase{6, 2, 16}, PowerCase{5, 1, 12},
                                           PowerCase{4, 1, 12}, PowerCase{3, 0, 8}, PowerCase{2, 0, 8},
                                           PowerCase{1, 0, 4}, PowerCase{0, 0, 4}, PowerCase{-1, 0, 4},
                                           PowerCase{-3, 0, 4}, PowerCase{INT_MAX, 2, 16}, PowerCase{INT_MIN, 0, 4}));

// The Y- ray runs over cells already read in this refresh, while the Y+ and X+ rays run over cells
// not yet read, whose contents are still those of the earlier refresh.
TEST_F(BoardRefresh, ForwardRaysTestTheContentsOfThePreviousRefresh) {
  parse_map();  // all empty
  host.set_code(2, 1, CASE_BLOC);
  host.set_code(2, 3, CASE_BLOC);
  host.place_bomb(2, 2, 2, 6);
  host.clear_calls();
  parse_map();
  // Y- meets the new block and stops; Y+ still sees (2, 3) as empty.
  EXPECT_EQ(danger_rows(), (Rows{{0, 0, 3, 0, 0}, {0, 0, 3, 0, 0}, {0, 3, 3, 3, 3}, {0, 0, 3, 0, 0}, {0, 0, 3, 0, 0}}));
  // Y- asks twice: the block at step 1 takes the level and ends the ray with no further query;
  // each other ray covers three steps and asks four times.
  EXPECT_EQ(host.count("puissance_bombe"), 2 + 4 + 4 + 4);
  // The ray passed through (2, 3), yet the refresh still records the block there in the mirror.
  EXPECT_EQ(map[3][2].contenu, CASE_BLOC);
}

TEST_F(BoardRefresh, ForwardRaysStopAtBlocksThatHaveJustGone) {
  for (const Cell& c : {Cell{2, 1}, Cell{1, 2}, Cell{2, 3}, Cell{3, 2}}) host.set_code(c.first, c.second, CASE_BLOC);
  parse_map();
  // The blocks stay in the mirror from the first refresh but are gone from the host before the
  // second.
  host.codes.clear();
  host.place_bomb(2, 2, 2, 6);
  host.clear_calls();
  parse_map();
  // danger_rows() is indexed by x then y: index 2 is the column x = 2, where Y- now passes the
  // removed (2, 1) while Y+ stops at (2, 3), still a block in the mirror; likewise X- reaches x =
  // 0 and X+ stops at (3, 2).
  EXPECT_EQ(danger_rows(), (Rows{{0, 0, 3, 0, 0}, {0, 0, 3, 0, 0}, {3, 3, 3, 3, 0}, {0, 0, 3, 0, 0}, {0, 0, 0, 0, 0}}));
  // The two backward rays cover three steps and ask four times; the two forward rays stop at step
  // 1 after two queries.
  EXPECT_EQ(host.count("puissance_bombe"), 4 + 2 + 4 + 2);
}

// The bomb at (2, 1) has level 5 - 1 = 4 and is read first in y order; the one at (2, 3) has level
// 1 and is read later, so along x = 2 from y = 1 to 4 its 1 replaces the 4: levels are assigned,
// not kept at the maximum.
TEST_F(BoardRefresh, BombHandledLaterWinsSharedCellsEvenWithALowerLevel) {
  host.place_bomb(2, 1, 1, 6);
  host.place_bomb(2, 3, 4, 6);
  parse_map();
  EXPECT_EQ(danger_rows(), (Rows{{0, 4, 0, 1, 0}, {0, 4, 0, 1, 0}, {4, 1, 1, 1, 1}, {0, 4, 0, 1, 0}, {0, 4, 0, 1, 0}}));
}

TEST_F(BoardRefresh, EveryRefreshStartsFromNoDanger) {
  // Stale levels of 9 are set everywhere before a refresh with no bomb.
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 5; ++x) map[y][x].boom = 9;
  parse_map();
  EXPECT_EQ(danger_rows(), lone_cross(0, 0));
}

TEST_F(BoardRefresh, PowerIsAskedAgainAtEveryStepAndTheLatestAnswerCounts) {
  // 6 for the first two steps of Y-, then 2: Y- ends at step 2, and the
  // other rays cover the bomb's own cell only.
  host.place_bomb(2, 2, 2, AnswerSequence({6, 6}, 2));
  parse_map();
  EXPECT_EQ(danger_rows(), (Rows{{0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, {0, 3, 3, 0, 0}, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}}));
  // Y- takes three answers, 6, 6 and 2; each other ray takes a 2 at step 0, which covers the
  // bomb's cell, and another 2 that ends it.
  EXPECT_EQ(host.count("puissance_bombe"), 3 + 2 + 2 + 2);
}

struct DelayCase {
  std::int32_t delay;
  std::int32_t level;
};

class DangerLevel : public BoardRefresh, public ::testing::WithParamInterface<DelayCase> {};

// The level is 5 minus the delay: delay 2 gives 3 and delay 7 gives -2; INT_MIN + 4 would give 1 -
// INT_MIN, past INT_MAX, and is held at INT_MAX, while -(INT_MAX - 5) gives exactly INT_MAX.
TEST_P(DangerLevel, IsFiveMinusTheDelayOnTheBombAndAlongItsRays) {
  host.place_bomb(2, 2, GetParam().delay, 6);
  parse_map();
  EXPECT_EQ(danger_rows(), lone_cross(2, GetParam().level));
}

// Unclamped within 32 bits; past them it saturates instead of wrapping.
INSTANTIATE_TEST_SUITE_P(Delays, DangerLevel,
                         ::testing::Values(DelayCase{2, 3}, DelayCase{5, 0}, DelayCase{7, -2}, DelayCase{-4, 9},
                                           DelayCase{INT_MAX, 5 - INT_MAX}, DelayCase{INT_MIN, INT_MAX},
                                           DelayCase{INT_MIN + 4, INT_MAX}, DelayCase{-(INT_MAX - 5), INT_MAX}));

// The wall at (2, 1) is the bomb's Y- neighbour, map[1][2] in the y-first mirror.
TEST_F(BoardRefresh, WallNextToTheBombTakesItsLevelAndShieldsTheCellBeyond) {
  host.set_code(2, 1, CASE_MUR);
  // Power 4 reaches one cell past the bomb, power 6 two; Y- stops at the
  // wall after two power queries either way.
  for (const auto& [power, queries] : {std::pair{4, 2 + 3 + 3 + 3}, std::pair{6, 2 + 4 + 4 + 4}}) {
    // The bomb is placed again for each power and the log cleared, so each count covers one
    // refresh.
    host.place_bomb(2, 2, 2, power);
    host.clear_calls();
    parse_map();
    // The wall takes the level, and (2, 0) behind it stays at 0 for both powers.
    EXPECT_EQ(map[1][2].boom, 3) << "power " << power;
    EXPECT_EQ(map[0][2].boom, 0) << "power " << power;
    EXPECT_EQ(host.count("puissance_bombe"), queries) << "power " << power;
  }
}

// A bomb at (1, 1) with power 6 would reach from -1 to 3 on both axes; the rays toward 0 cover the
// last cell on the board and then find the edge.
TEST_F(BoardRefresh, RayReachingTheEdgeCoversTheLastCellAndAsksOnceMore) {
  host.place_bomb(1, 1, 2, 6);
  parse_map();
  EXPECT_EQ(danger_rows(), (Rows{{0, 3, 0, 0, 0}, {3, 3, 3, 3, 0}, {0, 3, 0, 0, 0}, {0, 3, 0, 0, 0}, {0, 0, 0, 0, 0}}));
  // Y- and X-: steps 0 and 1 on the board, step 2 finds the edge.
  EXPECT_EQ(host.count("puissance_bombe"), 3 + 4 + 3 + 4);
}

struct RayCode {
  std::int32_t players;
  std::int32_t code;
  bool stops;
};

class RayThroughCode : public LibraryTest, public ::testing::WithParamInterface<RayCode> {};

// The code sits at (2, 1), and (2, 0) behind it keeps level 0 only when that code ends the ray.
TEST_P(RayThroughCode, ObstaclesTakeTheLevelAndEndTheRayOthersLetItPass) {
  const RayCode c = GetParam();
  start_game(5, 5, c.players);
  // The code sits on the Y- ray, which tests this refresh's contents.
  host.set_code(2, 1, c.code);
  host.place_bomb(2, 2, 2, 6);
  parse_map();
  EXPECT_EQ(map[1][2].boom, 3);
  EXPECT_EQ(map[0][2].boom, c.stops ? 0 : 3);
}

// With two players, codes 2 and 50 stop the ray while 0, 1 and -5 pass; with four players 5 stops
// it, and with eight it passes; codes from CASE_BOMBE up, 250 included, also pass.
INSTANTIATE_TEST_SUITE_P(Codes, RayThroughCode,
                         ::testing::Values(RayCode{2, 0, false}, RayCode{2, 1, false}, RayCode{2, -5, false},
                                           RayCode{2, CASE_VIDE, false}, RayCode{2, CASE_FEU, false},
                                           RayCode{2, CASE_BOMBE, false}, RayCode{2, 111, false},
                                           RayCode{2, 250, false}, RayCode{2, 2, true}, RayCode{2, 50, true},
                                           RayCode{2, CASE_MUR, true}, RayCode{2, CASE_BLOC, true},
                                           RayCode{2, 103, true}, RayCode{2, CASE_BONUS_BOMBE, true},
                                           RayCode{2, 107, true}, RayCode{4, 5, true}, RayCode{8, 5, false}));

class BlastSourceCode : public BoardRefresh, public ::testing::WithParamInterface<std::int32_t> {};

TEST_P(BlastSourceCode, CodesAbove108AreAskedForDelayAndPower) {
  // Delay 1 and power 4 give level 4 to the bomb's cell and one cell each way, at 3 queries a ray,
  // for every code from CASE_BOMBE up.
  host.place_bomb(2, 2, 1, 4, GetParam());
  parse_map();
  EXPECT_EQ(host.count("delai_bombe"), 1);
  EXPECT_EQ(host.count("puissance_bombe"), 12);
  EXPECT_EQ(danger_rows(), lone_cross(1, 4));
}

INSTANTIATE_TEST_SUITE_P(Codes, BlastSourceCode, ::testing::Values(CASE_BOMBE, CASE_BOMBE_JOUEUR, 111, 500, INT_MAX));

TEST_F(BoardRefresh, FireIsNoSource) {
  // Fire is not read as a bomb, so there is no delay query and no danger.
  host.place_bomb(2, 2, 1, 4, CASE_FEU);
  parse_map();
  EXPECT_EQ(host.count("delai_bombe"), 0);
  EXPECT_EQ(danger_rows(), lone_cross(0, 0));
}

TEST_F(BoardRefresh, PlayerRecordsTakeTheFiveAnswersAndKeepTheReserve) {
  // The FakePlayer fields map to x, y, power, a and b, as the expected records show.
  host.players[0] = FakePlayer{3, 4, 8, 1, 2};
  host.players[1] = FakePlayer{-1, 9, -6, 0, 5};
  // The reserves are set beforehand so the test can show that the refresh leaves them alone.
  PLAYERS[0].reserve = 1234;
  PLAYERS[1].reserve = -77;
  parse_map();
  const Joueur p0 = PLAYERS[0];
  const Joueur p1 = PLAYERS[1];
  // Negative and off-board answers are stored as given.
  EXPECT_EQ((std::vector<std::int32_t>{p0.x, p0.y, p0.info_a, p0.reserve, p0.info_b, p0.puissance}),
            (std::vector<std::int32_t>{3, 4, 1, 1234, 2, 8}));
  EXPECT_EQ((std::vector<std::int32_t>{p1.x, p1.y, p1.info_a, p1.reserve, p1.info_b, p1.puissance}),
            (std::vector<std::int32_t>{-1, 9, 0, -77, 5, -6}));
}

struct Extents {
  std::int32_t hauteur;
  std::int32_t largeur;
};

class EmptyBoard : public LibraryTest, public ::testing::WithParamInterface<Extents> {};

TEST_P(EmptyBoard, ReadsNoCellButStillRefreshesThePlayers) {
  // A zero or negative extent on either axis skips every cell query, while the player loop still
  // runs for the one player.
  start_game(GetParam().hauteur, GetParam().largeur, 1);
  host.players[0].power = 10;
  parse_map();
  EXPECT_EQ(host.call_log(),
            (Log{"info_joueur_b(0)", "position_x(0)", "position_y(0)", "info_joueur_a(0)", "puissance_joueur(0)"}));
  EXPECT_EQ(PLAYERS[0].puissance, 10);
}

INSTANTIATE_TEST_SUITE_P(ZeroOrNegative, EmptyBoard,
                         ::testing::Values(Extents{0, 5}, Extents{5, 0}, Extents{0, 0}, Extents{-3, 5}, Extents{5, -3},
                                           Extents{INT_MIN, INT_MIN}));

// A zero or negative player count skips the player queries; the single cell is still read.
TEST_F(LibraryTest, NoPlayersMeansNoPlayerCalls) {
  start_game(1, 1, 0);
  parse_map();
  EXPECT_EQ(host.call_log(), Log{"contenu_case(0,0)"});
  // Clearing the log between runs keeps the second log to its own refresh.
  host.clear_calls();
  start_game(1, 1, -4);
  parse_map();
  EXPECT_EQ(host.call_log(), Log{"contenu_case(0,0)"});
}

}  // namespace
}  // namespace ia_test

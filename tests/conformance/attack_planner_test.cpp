// The bomb attack planner: marks the blast of a bomb on the own cell, dumps
// the mirror, and drops the bomb only when a draw finds a safe reachable
// cell, to which it then runs.
#include <climits>
#include <utility>

#include "library_fixture.h"

namespace ia_test {
namespace {

// Each x in the dump prints a separator, a row of codes and a row of marks, with one column per y.
const std::string kSep = "-----+-----+-----+-----+-----+-----+-----+\n";
const std::string kEmpty = "     |     |     |     |     |     |     |\n";
const std::string kSafe = " 0   | 0   | 0   | 0   | 0   | 0   | 0   |\n";
// A mark row with only column y = 3 marked, as the X rays leave across the own column.
const std::string kMarkedAtY3 = " 0   | 0   | 0   | 1   | 0   | 0   | 0   |\n";
// The line that ends the dump; the tests split the trace at it.
const std::string kMappingDone = "mapping_termin\xE9\n";

TEST_F(LibraryTest, DropsTheBombAndRunsToTheFirstSafeReachableCell) {
  // Player 1 of 3 at (4, 3) with power 6 on a board of 9 rows (x) and 7
  // columns (y): a bonus above, fire below, a block two cells down x.
  start_game(9, 7, 3, 1);
  host.players[1] = FakePlayer{4, 3, 6, 1, 1};
  host.set_code(4, 2, CASE_BONUS_BOMBE);
  host.set_code(4, 4, CASE_FEU);
  host.set_code(6, 3, CASE_BLOC);
  // The own cell holds player code 1, which lets every ray leave it.
  host.set_code(4, 3, 1);
  // Loads the codes into the mirror before the log is cleared, so the refresh's calls stay out of
  // it.
  parse_map();
  host.clear_calls();
  host.peut_poser_bombe = 1;
  host.deplacements_restants = 3;  // window side 9: x = r % 9, y = r % 9 - 1
  host.poser_bombe_result = 1;
  host.aller_xy_result = 1;
  // The fake host then moves player 1, so the position re-read after aller_xy gives (5, 4).
  host.aller_xy_moves_player = true;
  // Each draw takes two values; a candidate must be on the board, unmarked, and at a distance
  // below the moves left.
  random.script({0, 0,    // (0, -1): off the board
                 3, 4,    // (3, 3): on the blast
                 7, 4,    // (7, 3): at distance 3, not below 3 moves
                 5, 5,    // (5, 4): accepted
                 6, 6});  // never drawn
  EXPECT_EQ(simul_bombe(), 1);

  // A candidate that survives the board and blast checks costs two distance calls and a fresh
  // moves read; the accepted one gets a third distance for the found line.
  EXPECT_EQ(host.call_log(),
            (Log{"peut_poser_bombe()", "deplacements_restants()", "distance(7,3)", "distance(7,3)",
                 "deplacements_restants()", "distance(5,4)", "distance(5,4)", "deplacements_restants()",
                 "distance(5,4)", "poser_bombe()", "aller_xy(5,4)", "position_x(1)", "position_y(1)"}));
  // Four draws of two values each; the fifth pair stays in the script.
  EXPECT_EQ(random.taken(), 8);

  // Row x 4 shows the bonus, the own player and the fire, and marks y 2 to 5 once the rays have
  // run.
  const std::string dump = kSep + kEmpty + kSafe +        // x 0
                           kSep + kEmpty + kSafe +        // x 1
                           kSep + kEmpty + kMarkedAtY3 +  // x 2
                           kSep + kEmpty + kMarkedAtY3 +  // x 3
                           kSep + "     |     | [ ] | -_- | ^^^ |     |     |\n" +
                           " 0   | 0   | 1   | 1   | 1   | 1   | 0   |\n"                         // x 4
                           + kSep + kEmpty + kMarkedAtY3 +                                        // x 5
                           kSep + "     |     |     | [=] |     |     |     |\n" + kMarkedAtY3 +  // x 6
                           kSep + kEmpty + kSafe +                                                // x 7
                           kSep + kEmpty + kSafe;                                                 // x 8
  // Power 6 gives each ray at most three lines; Y- stops after two because the bonus above ends
  // it.
  EXPECT_EQ(trace.text(),
            "puissance : 6\n"
            "Y-\nY-\n"
            "Y+\nY+\nY+\n"
            "X-\nX-\nX-\n"
            "X+\nX+\nX+\n" +
                dump + kMappingDone +
                "found(5,4) = 2 base[b][a].boom=0\n"
                " +- Attack : poser_bombe(4,3) == 1\n"
                " +- Attack : aller_xy(5,4) == 1\n");

  // Scans with y outside and x inside, so the expected list runs in that order.
  std::vector<Cell> marked;
  for (std::int32_t y = 0; y < LARGEUR; ++y)
    for (std::int32_t x = 0; x < HAUTEUR; ++x)
      if (map[y][x].boom != 0) marked.push_back({x, y});
  // The bonus and the block that stop their rays are still marked; the fire lets its ray pass on
  // to (4, 5).
  EXPECT_EQ(marked, (std::vector<Cell>{{4, 2}, {2, 3}, {3, 3}, {4, 3}, {5, 3}, {6, 3}, {4, 4}, {4, 5}}));
  EXPECT_EQ(PLAYERS[1].x, 5);
  EXPECT_EQ(PLAYERS[1].y, 4);
}

// A 9 x 7 board of empty cells, two players, the own player (ID 0) with
// three moves and the right to drop a bomb.
class AttackPlanner : public LibraryTest {
 protected:
  void SetUp() override {
    start_game(9, 7, 2, 0);
    host.peut_poser_bombe = 1;
    host.deplacements_restants = 3;
  }

  // Writes own_code, unmarked, into the mirror at (x, y) and overrides the own power, without
  // calling parse_map.
  void place(std::int32_t x, std::int32_t y, std::int32_t power, std::int32_t own_code = 0) {
    place_own(x, y);
    set_mirror(x, y, own_code, 0);
    PLAYERS[0].puissance = power;
  }

  // The ray lines: what the trace holds between the power line and the dump.
  std::string ray_lines() {
    // The first line is the power line and the dump begins at the first separator, so a power
    // below two gives an empty result.
    const std::string text = trace.text();
    const std::size_t first = text.find('\n') + 1;
    return text.substr(first, text.find("-----+") - first);
  }

  // Counts only marks equal to 1, the value the planner writes; other dangers left by a refresh
  // are not counted.
  static std::vector<Cell> marked_cells() {
    std::vector<Cell> out;
    for (std::int32_t y = 0; y < LARGEUR; ++y)
      for (std::int32_t x = 0; x < HAUTEUR; ++x)
        if (map[y][x].boom == 1) out.push_back({x, y});
    return out;
  }
};

// A closed gate stops everything else: no trace, no mark and no draw.
TEST_F(AttackPlanner, ClosedGateIsTheOnlyCall) {
  place(4, 3, 6);
  host.peut_poser_bombe = 0;
  EXPECT_EQ(simul_bombe(), 0);
  EXPECT_EQ(host.call_log(), Log{"peut_poser_bombe()"});
  EXPECT_EQ(trace.text(), "");
  EXPECT_EQ(marked_cells(), std::vector<Cell>{});
  EXPECT_EQ(random.taken(), 0);
}

class AttackGate : public AttackPlanner, public ::testing::WithParamInterface<std::int32_t> {};

// With no moves left the planner still passes the gate and starts the power line and the rays, so
// the log shows both reads.
TEST_P(AttackGate, AnyNonZeroAnswerOpensIt) {
  place(4, 3, 6);
  host.peut_poser_bombe = GetParam();
  host.deplacements_restants = 0;
  EXPECT_EQ(simul_bombe(), 0);
  EXPECT_EQ(host.call_log(), (Log{"peut_poser_bombe()", "deplacements_restants()"}));
  EXPECT_EQ(trace.text().rfind("puissance : 6\nY-\n", 0), 0u);
}

// Positive, negative and both extreme answers; only zero closes the gate.
INSTANTIATE_TEST_SUITE_P(Answers, AttackGate, ::testing::Values(1, 2, -1, INT_MAX, INT_MIN));

TEST_F(AttackPlanner, PowerBelowTwoMarksOnlyTheOwnCellAndStillDrops) {
  // Below two no ray prints a line, yet the own cell is marked and the bomb is still dropped.
  for (const std::int32_t power : {0, 1, -5, INT_MIN}) {
    place(0, 0, power);
    host.clear_calls();
    trace.clear();
    // With 3 moves the window of side 9 starts 4 before the own cell: x = 0 - 4 + 5 = 1, y = 0 - 4
    // + 4 = 0.
    random.script({5, 4});  // (1, 0)
    EXPECT_EQ(simul_bombe(), 1) << power;
    EXPECT_EQ(trace.text().rfind("puissance : " + std::to_string(power) + "\n-----+", 0), 0u) << power;
    EXPECT_EQ(marked_cells(), std::vector<Cell>{Cell(0, 0)}) << power;
    EXPECT_EQ(host.count("poser_bombe"), 1) << power;
    // aller_xy comes third from the end, before the two position reads.
    EXPECT_EQ(host.calls().at(host.calls().size() - 3).text(), "aller_xy(1,0)") << power;
    // Clears the mark so the next power starts from an unmarked mirror.
    map[0][0].boom = 0;
  }
}

TEST_F(AttackPlanner, RaysStopAtTheEdgeOfTheBoard) {
  // Power 7 behaves as 6: each ray prints at most 7 / 2 = 3 lines.
  for (const std::int32_t power : {6, 7}) {
    place(0, 6, power);
    trace.clear();
    random.script({});
    simul_bombe();
    // From (0, 6), Y+ and X- leave the board at once, printing one line each and marking nothing.
    EXPECT_EQ(ray_lines(), "Y-\nY-\nY-\nY+\nX-\nX+\nX+\nX+\n") << power;
    EXPECT_EQ(marked_cells(), (std::vector<Cell>{{0, 4}, {0, 5}, {0, 6}, {1, 6}, {2, 6}})) << power;
  }
}

TEST_F(AttackPlanner, HugePowerReachesEveryEdge) {
  place(4, 3, INT_MAX);
  random.script({});
  simul_bombe();
  EXPECT_EQ(ray_lines(), "Y-\nY-\nY-\nY-\nY+\nY+\nY+\nY+\nX-\nX-\nX-\nX-\nX-\nX+\nX+\nX+\nX+\nX+\n");
  // The full cross: 7 cells of row x 4 plus 9 of column y 3, the own cell counted once.
  EXPECT_EQ(marked_cells().size(), 7u + 9u - 1u);
}

TEST_F(AttackPlanner, ObstacleOnTheOwnCellEndsEveryRayAtOnce) {
  place(4, 3, 6, CASE_BONUS_PUISSANCE);
  random.script({});
  simul_bombe();
  // Every ray prints its first line and stops, so only the own cell is marked.
  EXPECT_EQ(ray_lines(), "Y-\nY+\nX-\nX+\n");
  EXPECT_EQ(marked_cells(), std::vector<Cell>{Cell(4, 3)});
}

TEST_F(AttackPlanner, CodesThatLetTheBlastPassAndThoseThatStopIt) {
  place(0, 0, 6);
  set_mirror(0, 1, 111, 0);  // a bomb: passes
  set_mirror(1, 0, 1, 0);    // player 1 of 2: passes
  random.script({});
  simul_bombe();
  // Code 111 and player code 1 let the rays run on, so Y+ and X+ print all three lines.
  EXPECT_EQ(ray_lines(), "Y-\nY+\nY+\nY+\nX-\nX+\nX+\nX+\n");
  set_mirror(0, 1, 2, 0);  // not a player code with two players: stops
  set_mirror(1, 0, CASE_MUR, 0);
  // Marks persist between calls, so every cell is cleared before the second run.
  for (std::int32_t y = 0; y < LARGEUR; ++y)
    for (std::int32_t x = 0; x < HAUTEUR; ++x) map[y][x].boom = 0;
  trace.clear();
  simul_bombe();
  EXPECT_EQ(ray_lines(), "Y-\nY+\nY+\nX-\nX+\nX+\n");
  // Each stopping cell is marked and the next line ends the ray: two lines on Y+ and on X+.
  EXPECT_EQ(marked_cells(), (std::vector<Cell>{{0, 0}, {1, 0}, {0, 1}}));
}

TEST_F(AttackPlanner, MarksOverwriteRefreshedDangerOnlyOnTheBlast) {
  place(4, 3, 6);
  set_mirror(4, 2, CASE_VIDE, 4);
  set_mirror(0, 0, CASE_VIDE, 4);
  set_mirror(3, 3, CASE_VIDE, -2);
  random.script({});
  simul_bombe();
  // Blast cells take 1 whatever their refreshed danger, positive or negative; (0, 0), off the
  // blast, keeps 4.
  EXPECT_EQ(map[2][4].boom, 1);
  EXPECT_EQ(map[3][3].boom, 1);
  EXPECT_EQ(map[0][0].boom, 4);
}

TEST_F(AttackPlanner, NoAcceptableDrawDropsNothingAfterFourHundredValues) {
  place(4, 3, 6);
  // After the empty script every value is 0; with the window starting 4 before (4, 3), each draw
  // lands on (0, -1).
  random.script({}, 0);  // every draw at (0, -1)
  EXPECT_EQ(simul_bombe(), 0);
  // The budget is 200 draws of two values; no draw reaches distance, so the log holds only the two
  // opening reads.
  EXPECT_EQ(random.taken(), 400);
  EXPECT_EQ(host.call_log(), (Log{"peut_poser_bombe()", "deplacements_restants()"}));
  const std::string text = trace.text();
  // The dump stays the last trace, and no Attack line follows it.
  EXPECT_EQ(text.substr(text.size() - kMappingDone.size()), kMappingDone);
  EXPECT_EQ(text.find("Attack"), std::string::npos);
}

TEST_F(AttackPlanner, NoMoveLeftStillMarksAndDumpsButNeverDraws) {
  place(4, 3, 6);
  host.deplacements_restants = 0;
  EXPECT_EQ(simul_bombe(), 0);
  // With zero moves no value is drawn, but the rays and the dump run as they do with moves.
  EXPECT_EQ(random.taken(), 0);
  EXPECT_EQ(host.call_log(), (Log{"peut_poser_bombe()", "deplacements_restants()"}));
  EXPECT_EQ(ray_lines(), "Y-\nY-\nY-\nY+\nY+\nY+\nX-\nX-\nX-\nX+\nX+\nX+\n");
  const std::string text = trace.text();
  EXPECT_EQ(text.substr(text.size() - kMappingDone.size()), kMappingDone);
}

TEST_F(AttackPlanner, NegativeMovesDrawButAcceptNothing) {
  place(4, 3, 6);
  host.deplacements_restants = -1;
  random.script({}, 0);  // side -3: every draw at (5, 4), off the blast
  EXPECT_EQ(simul_bombe(), 0);
  EXPECT_EQ(random.taken(), 400);
  // Every draw passes the board and blast checks and asks distance twice, 2 × 200 = 400, yet none
  // is accepted.
  EXPECT_EQ(host.count("distance"), 400);
  EXPECT_EQ(host.count("poser_bombe"), 0);
}

TEST_F(AttackPlanner, ExtremeMoveCountsDrawTheWholeBudgetSafely) {
  place(4, 3, 6);
  for (const std::int32_t moves : {INT_MAX, INT_MIN}) {
    host.deplacements_restants = moves;
    host.clear_calls();
    random.script({}, 0);
    EXPECT_EQ(simul_bombe(), 0) << moves;
    EXPECT_EQ(random.taken(), 400) << moves;
    // Neither extreme count lets a draw reach distance, and all 400 values are still drawn.
    EXPECT_EQ(host.count("distance"), 0) << moves;
  }
}

TEST_F(AttackPlanner, RefusedDropAndMoveAreOnlyPrinted) {
  place(4, 3, 6);
  host.poser_bombe_result = 0;
  host.aller_xy_result = -7;
  random.script({5, 5});  // (5, 4)
  // Refusals do not change the result: the planner returns 1 once a refuge was found.
  EXPECT_EQ(simul_bombe(), 1);
  const std::string text = trace.text();
  EXPECT_EQ(text.substr(text.find(kMappingDone) + kMappingDone.size()),
            "found(5,4) = 2 base[b][a].boom=0\n"
            " +- Attack : poser_bombe(4,3) == 0\n"
            " +- Attack : aller_xy(5,4) == -7\n");
  // The own position is re-read after the move even when the host refused it.
  EXPECT_EQ(host.calls().back().text(), "position_y(0)");
  EXPECT_EQ(PLAYERS[0].x, 4);  // the host left the player where it was
  EXPECT_EQ(PLAYERS[0].y, 3);
}

TEST_F(AttackPlanner, ReachabilityIsAskedAfreshAndTheFoundLineShowsTheThirdDistance) {
  place(4, 3, 6);
  // The first answer, 3, fixes the window side at 9; every later read answers 5.
  host.deplacements_restants = AnswerSequence({3}, 5);  // window side 9, then 5 moves left
  // Distances 1, 4 and 9, then 0: the found line prints the third.
  host.distance = distance_answers(AnswerSequence({1, 4, 9}, 0));
  random.script({5, 5}, 0);  // (5, 4)
  EXPECT_EQ(simul_bombe(), 1);
  const std::string text = trace.text();
  EXPECT_EQ(text.substr(text.find(kMappingDone) + kMappingDone.size()).rfind("found(5,4) = 9 base[b][a].boom=0\n", 0),
            0u);
}

TEST_F(AttackPlanner, EachTraceLineComesBetweenTheRightHostCalls) {
  place(4, 3, 6);
  host.poser_bombe_result = 1;
  host.aller_xy_result = 1;
  random.script({5, 5}, 0);  // (5, 4)
  // Per call: the trace written after the dump by then, or the whole trace
  // while the dump has not been written.
  std::vector<std::pair<std::string, std::string>> seen;
  host.on_call = [&](const HostCall& call) {
    const std::string text = trace.text();
    const std::size_t done = text.find(kMappingDone);
    seen.emplace_back(call.text(), done == std::string::npos ? text : text.substr(done + kMappingDone.size()));
  };
  EXPECT_EQ(simul_bombe(), 1);
  const std::string found = "found(5,4) = 2 base[b][a].boom=0\n";
  const std::string attack = found + " +- Attack : poser_bombe(4,3) == 1\n +- Attack : aller_xy(5,4) == 1\n";
  // The power line, the rays and the dump appear between deplacements_restants and the first
  // distance; the found line precedes poser_bombe, and the Attack lines precede position_x.
  EXPECT_EQ(seen, (std::vector<std::pair<std::string, std::string>>{{"peut_poser_bombe()", ""},
                                                                    {"deplacements_restants()", ""},
                                                                    {"distance(5,4)", ""},
                                                                    {"distance(5,4)", ""},
                                                                    {"deplacements_restants()", ""},
                                                                    {"distance(5,4)", ""},
                                                                    {"poser_bombe()", found},
                                                                    {"aller_xy(5,4)", found},
                                                                    {"position_x(0)", attack},
                                                                    {"position_y(0)", attack}}));
}

// A mirror code and whether the planner accepts it for the refuge at (5, 4).
struct RefugeCode {
  std::int32_t code;
  bool accepted;
};

class AttackRefuge : public AttackPlanner, public ::testing::WithParamInterface<RefugeCode> {};

TEST_P(AttackRefuge, RefusesTheSameCodesAsTheEscape) {
  place(4, 3, 6);
  set_mirror(5, 4, GetParam().code, 0);
  random.script({5, 5}, 0);
  EXPECT_EQ(simul_bombe(), GetParam().accepted ? 1 : 0);
}

// Code 111 and player code 1 are accepted like the bonus and the fire; 0, walls, blocks,
// CASE_BOMBE and CASE_BOMBE_JOUEUR are refused.
INSTANTIATE_TEST_SUITE_P(Codes, AttackRefuge,
                         ::testing::Values(RefugeCode{CASE_VIDE, true}, RefugeCode{111, true}, RefugeCode{1, true},
                                           RefugeCode{CASE_BONUS_BOMBE, true}, RefugeCode{CASE_FEU, true},
                                           RefugeCode{0, false}, RefugeCode{CASE_MUR, false},
                                           RefugeCode{CASE_BLOC, false}, RefugeCode{CASE_BOMBE, false},
                                           RefugeCode{CASE_BOMBE_JOUEUR, false}));

TEST_F(AttackPlanner, RefugeMustBeFreeOfAnyDanger) {
  place(4, 3, 6);
  // Any nonzero mark, even a negative one, rejects the refuge before distance is asked.
  set_mirror(5, 4, CASE_VIDE, -1);
  random.script({5, 5}, 0);
  EXPECT_EQ(simul_bombe(), 0);
  EXPECT_EQ(host.count("distance"), 0);
}

}  // namespace
}  // namespace ia_test

// One turn: refresh, banner, escape, refresh, attack, escape, bonus.
#include <algorithm>

#include "library_fixture.h"

namespace ia_test {
namespace {

const std::string kBanner = "\n###############################################\n";

Log refresh_of_three_by_three() {
  Log log;
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 3; ++x) log.push_back("contenu_case(" + std::to_string(x) + "," + std::to_string(y) + ")");
  log.insert(log.end(),
             {"info_joueur_b(0)", "position_x(0)", "position_y(0)", "info_joueur_a(0)", "puissance_joueur(0)"});
  return log;
}

TEST(TurnBanner, IsAnEmptyLineThenFortySevenNumberSigns) { EXPECT_EQ(kBanner, "\n" + std::string(47, '#') + "\n"); }

// A 3 x 3 board of empty cells; the own player (ID 0, the only one) in the
// corner (0, 0) with one move, so every draw (x or y at -1) is off the board.
class TurnSequence : public LibraryTest {
 protected:
  void SetUp() override {
    start_game(3, 3, 1, 0);
    host.set_code(0, 0, 0);
    host.nombre_joueurs_lice = 1;
    host.tour_courant = 12;
    host.deplacements_restants = 1;
    random.script({}, 0);
  }
};

TEST_F(TurnSequence, FullTurnOnASafeBoardWithTheBombAllowed) {
  host.peut_poser_bombe = 1;
  const Log dr = {"deplacements_restants()"};
  const Log own_move = {"aller_xy(0,0)", "position_x(0)", "position_y(0)"};
  EXPECT_EQ(tour(), 1);
  EXPECT_EQ(host.call_log(), concat({{"nombre_joueurs_lice()", "tour_courant()"},
                                     refresh_of_three_by_three(),
                                     repeat("deplacements_restants()", 2),  // first escape: own cell safe
                                     refresh_of_three_by_three(),
                                     {"peut_poser_bombe()", "deplacements_restants()"},  // attack: no refuge
                                     repeat("deplacements_restants()", 2),
                                     own_move,  // escape from the marked cell
                                     repeat("deplacements_restants()", 2),
                                     own_move}));  // bonus
  EXPECT_EQ(TOUR, 12);
  EXPECT_EQ(NB_JOUEURS_LICE, 1);
  EXPECT_EQ(random.taken(), 400 + 200 + 200);
  EXPECT_EQ(trace.text(), kBanner + "ID=0\n" +
                              "puissance : 6\n"
                              "Y-\nY+\nY+\nY+\nX-\nX+\nX+\nX+\n"
                              "-----+-----+-----+\n"
                              " -_- |     |     |\n"
                              " 1   | 1   | 1   |\n"
                              "-----+-----+-----+\n"
                              "     |     |     |\n"
                              " 1   | 0   | 0   |\n"
                              "-----+-----+-----+\n"
                              "     |     |     |\n"
                              " 1   | 0   | 0   |\n"
                              "mapping_termin\xE9\n"
                              "=> Bonus\n");
}

TEST_F(TurnSequence, NoMoveLeftRunsEveryStepAndReturnsZero) {
  start_game(3, 3, 3, 2);
  host.deplacements_restants = 0;
  host.peut_poser_bombe = 0;
  EXPECT_EQ(tour(), 0);
  Log refresh;
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 3; ++x) refresh.push_back("contenu_case(" + std::to_string(x) + "," + std::to_string(y) + ")");
  for (int i = 0; i < 3; ++i) {
    const std::string p = "(" + std::to_string(i) + ")";
    refresh.insert(refresh.end(), {"info_joueur_b" + p, "position_x" + p, "position_y" + p, "info_joueur_a" + p,
                                   "puissance_joueur" + p});
  }
  EXPECT_EQ(host.call_log(), concat({{"nombre_joueurs_lice()", "tour_courant()"},
                                     refresh,
                                     {"deplacements_restants()"},
                                     refresh,
                                     {"peut_poser_bombe()", "deplacements_restants()", "deplacements_restants()"}}));
  EXPECT_EQ(trace.text(), kBanner + "ID=2\n");
  EXPECT_EQ(random.taken(), 0);
}

TEST_F(TurnSequence, BannerPrecedesTheFirstEscape) {
  host.peut_poser_bombe = 0;
  std::string trace_at_first_move_query;
  host.on_call = [&](const HostCall& call) {
    if (call.service == "deplacements_restants" && trace_at_first_move_query.empty())
      trace_at_first_move_query = trace.text() + "|";
  };
  tour();
  EXPECT_EQ(trace_at_first_move_query, kBanner + "ID=0\n|");
}

TEST_F(TurnSequence, ResultIsTheBonusStepsResult) {
  host.peut_poser_bombe = 0;
  // Two queries per escape, then the bonus's first: 0 there and only there.
  host.deplacements_restants = AnswerSequence({1, 1, 1, 1, 0}, 1);
  EXPECT_EQ(tour(), 0);
  EXPECT_EQ(trace.text().find("=> Bonus"), std::string::npos);
}

TEST_F(TurnSequence, SecondEscapeTreatsThePlannersMarksAsDanger) {
  // The first escape finds a safe own cell; the planner marks it and finds
  // no refuge; the second escape sees the mark and moves (here, to the own
  // cell, the only one its draws can offer).
  host.peut_poser_bombe = 1;
  std::vector<std::int32_t> own_level_at_escapes;
  host.on_call = [&](const HostCall& call) {
    if (call.service == "deplacements_restants" && map != nullptr) own_level_at_escapes.push_back(map[0][0].boom);
  };
  tour();
  // Queries: escape (2), attack (1, before it marks), escape (2), bonus (2).
  EXPECT_EQ(own_level_at_escapes, (std::vector<std::int32_t>{0, 0, 0, 1, 1, 1, 1}));
  EXPECT_EQ(host.count("aller_xy"), 2);
}

TEST_F(TurnSequence, DroppedBombMovesTheCentreOfTheNextSteps) {
  // The attack finds a refuge: the second escape and the bonus start from
  // where the host says the move left the player.
  start_game(5, 5, 1, 0);
  host.set_code(2, 2, 0);
  host.players[0] = FakePlayer{2, 2, 2, 1, 1};  // power 2: only the own cell is marked
  host.deplacements_restants = 2;               // window side 6, from -3 to +2
  host.peut_poser_bombe = 1;
  host.aller_xy_moves_player = true;
  host.distance = [](std::int32_t, std::int32_t) { return 1; };
  // The attack's first draw gives (4, 3). Then 4, 4 forever: (3, 3) around
  // the old centre, but (5, 4), off the board, around the new one.
  random.script({5, 4}, 4);
  EXPECT_EQ(tour(), 1);
  const Log log = host.call_log();
  const auto drop = std::find(log.begin(), log.end(), "poser_bombe()");
  ASSERT_NE(drop, log.end());
  EXPECT_EQ(Log(drop, log.end()),
            (Log{"poser_bombe()", "aller_xy(4,3)", "position_x(0)", "position_y(0)", "deplacements_restants()",
                 "deplacements_restants()",                             // escape: the refuge is safe
                 "deplacements_restants()", "deplacements_restants()",  // bonus: every draw off the board
                 "aller_xy(4,3)", "position_x(0)", "position_y(0)"}));
  EXPECT_EQ(PLAYERS[0].x, 4);
  EXPECT_EQ(PLAYERS[0].y, 3);
  const std::string text = trace.text();
  const std::string ending = " +- Attack : aller_xy(4,3) == 0\n=> Bonus\n";
  EXPECT_EQ(text.substr(text.size() - ending.size()), ending);
}

}  // namespace
}  // namespace ia_test

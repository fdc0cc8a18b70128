// What the player does with a host that breaks its contract: a missing
// table or entry, an own index or position outside the world, sizes past
// what the player agrees to build.
#include <climits>

#include "host/world_state.h"
#include "library_fixture.h"

namespace ia_test {
namespace {

using Robustness = LibraryTest;

// After start_game builds a 5 x 5 world, unbinding the table leaves map and PLAYERS in place. Each
// entry point must therefore return on the missing table alone. The danger level 3 written at (2,
// 2) survives because parse_map never reread the cells.
TEST_F(Robustness, WithoutATableNothingIsAskedOrPrinted) {
  start_game(5, 5);
  place_own(2, 2);
  set_mirror(2, 2, 0, 3);
  init_ptr_fonctions(nullptr);
  EXPECT_EQ(tour(), 0);
  parse_map();
  EXPECT_EQ(fuite(), 0);
  EXPECT_EQ(bonus(), 0);
  EXPECT_EQ(simul_bombe(), 0);
  EXPECT_EQ(trace.text(), "");
  EXPECT_EQ(random.taken(), 0);
  EXPECT_EQ(map[2][2].boom, 3);  // no refresh ran
  EXPECT_EQ(host.call_log(), Log{});
}

// init_ia without a table keeps the old world. Map and PLAYERS keep their pointers, and the sizes
// stay at 4, 3, 2 and 1 from start_game rather than the host's new 9s. Only the seed from the
// first init is recorded.
TEST_F(Robustness, InitWithoutATableKeepsTheWorld) {
  random.set_clock(5);
  start_game(4, 3, 2, 1);
  Case** const mirror = map;
  Joueur* const players = PLAYERS;
  init_ptr_fonctions(nullptr);
  host.set_game(9, 9, 9, 0);
  init_ia();
  EXPECT_EQ(map, mirror);
  EXPECT_EQ(PLAYERS, players);
  EXPECT_EQ((std::vector<std::int32_t>{HAUTEUR, LARGEUR, NB_JOUEURS, ID}), (std::vector<std::int32_t>{4, 3, 2, 1}));
  EXPECT_EQ(random.seeds().size(), 1u);
}

// With only the height slot cleared, init_ia leaves that query out of the log and still asks the
// other four in their usual order. HAUTEUR stays 0 while LARGEUR takes the host's 4.
TEST_F(Robustness, MissingEntryAnswersZeroWithoutACall) {
  host.set_game(5, 4, 1, 0);
  init_ptr_fonctions(host.table());
  host.table()[IA_SLOT_HAUTEUR_CARTE] = nullptr;
  init_ia();
  EXPECT_EQ(host.call_log(), (Log{"largeur_carte()", "nombre_joueurs()", "nombre_tours()", "mon_id()"}));
  EXPECT_EQ(HAUTEUR, 0);
  EXPECT_EQ(LARGEUR, 4);
}

// The own cell (0, 0) is at danger 3 and (1, 0) is empty. With the distance slot gone, the escape
// still orders aller_xy(0,0), back to the own cell, and returns 1. No distance call reaches the
// log.
TEST_F(Robustness, MissingDistanceEntryMakesNoCellReachable) {
  start_game(5, 5);
  host.deplacements_restants = 2;
  host.table()[IA_SLOT_DISTANCE] = nullptr;
  set_mirror(0, 0, 0, 3);
  set_mirror(1, 0, CASE_VIDE, 0);
  random.script({4, 3}, 0);
  EXPECT_EQ(fuite(), 1);
  EXPECT_EQ(host.call_log(), (Log{"deplacements_restants()", "deplacements_restants()", "aller_xy(0,0)",
                                  "position_x(0)", "position_y(0)"}));
}

// A missing moves entry reads as zero moves left. Both fuite and bonus then return 0 before any
// other host call, so the log stays empty.
TEST_F(Robustness, MissingMovesEntryReadsAsNoMoveLeft) {
  start_game(5, 5);
  host.table()[IA_SLOT_DEPLACEMENTS_RESTANTS] = nullptr;
  set_mirror(0, 0, 0, 3);
  EXPECT_EQ(fuite(), 0);
  EXPECT_EQ(bonus(), 0);
  EXPECT_EQ(host.call_log(), Log{});
}

// An own record the moves cannot use: an index outside PLAYERS, or a
// position off the board. They stop before reading any cell.
struct BadOwn {
  std::int32_t id;
  std::int32_t x;
  std::int32_t y;
};

class UnusableOwnPlayer : public LibraryTest, public ::testing::WithParamInterface<BadOwn> {
 protected:
  // ID is overwritten after start_game, so the index can fall outside the two PLAYERS records.
  // Both records get the same position, so whichever record an index might reach holds the same x
  // and y. Every cell is set to danger 3.
  void SetUp() override {
    start_game(5, 5, 2, 0);
    host.deplacements_restants = 2;
    host.peut_poser_bombe = 1;
    ID = GetParam().id;
    PLAYERS[0].x = PLAYERS[1].x = GetParam().x;
    PLAYERS[0].y = PLAYERS[1].y = GetParam().y;
    for (std::int32_t y = 0; y < 5; ++y)
      for (std::int32_t x = 0; x < 5; ++x) map[y][x].boom = 3;
  }
};

// The escape still makes both deplacements_restants queries before it gives up on the own record,
// and it draws no random number.
TEST_P(UnusableOwnPlayer, EscapeStopsAfterItsTwoQueries) {
  EXPECT_EQ(fuite(), 0);
  EXPECT_EQ(host.call_log(), (Log{"deplacements_restants()", "deplacements_restants()"}));
  EXPECT_EQ(random.taken(), 0);
}

// The bonus prints its line and makes its two queries before it stops.
TEST_P(UnusableOwnPlayer, BonusStopsAfterItsLineAndSecondQuery) {
  EXPECT_EQ(bonus(), 0);
  EXPECT_EQ(host.call_log(), (Log{"deplacements_restants()", "deplacements_restants()"}));
  EXPECT_EQ(trace.text(), "=> Bonus\n");
  EXPECT_EQ(random.taken(), 0);
}

// The attack asks only peut_poser_bombe and prints nothing. Every level is still 3 afterwards, so
// no blast was marked.
TEST_P(UnusableOwnPlayer, AttackStopsRightAfterTheGate) {
  EXPECT_EQ(simul_bombe(), 0);
  EXPECT_EQ(host.call_log(), Log{"peut_poser_bombe()"});
  EXPECT_EQ(trace.text(), "");
  for (std::int32_t y = 0; y < 5; ++y)
    for (std::int32_t x = 0; x < 5; ++x) EXPECT_EQ(map[y][x].boom, 3);
}

// ID 2 is one past the two records, and -1, INT_MAX and INT_MIN also lie outside them. The
// positions -1 and 5 sit just off each edge of the 5 x 5 board, and the last case combines both
// extremes.
INSTANTIATE_TEST_SUITE_P(IndexOrPosition, UnusableOwnPlayer,
                         ::testing::Values(BadOwn{2, 1, 1}, BadOwn{-1, 1, 1}, BadOwn{INT_MAX, 1, 1},
                                           BadOwn{INT_MIN, 1, 1}, BadOwn{0, -1, 0}, BadOwn{0, 0, -1}, BadOwn{0, 5, 0},
                                           BadOwn{0, 0, 5}, BadOwn{0, INT_MIN, INT_MAX}));

// The host reports player 0 off the 3 x 3 board. The refresh copies that position, so the turn
// orders no move, bomb or distance query and draws nothing.
TEST_F(Robustness, TurnWithTheOwnPlayerOffTheBoardOrdersNoMove) {
  start_game(3, 3, 1, 0);
  host.players[0] = FakePlayer{-1, 7, 6, 1, 1};
  host.deplacements_restants = 2;
  host.peut_poser_bombe = 1;
  EXPECT_EQ(tour(), 0);
  EXPECT_EQ(host.count("aller_xy"), 0);
  EXPECT_EQ(host.count("poser_bombe"), 0);
  EXPECT_EQ(host.count("distance"), 0);
  EXPECT_EQ(random.taken(), 0);
}

struct OversizedGame {
  std::int32_t hauteur;
  std::int32_t largeur;
  std::int32_t players;
};

class OversizedWorld : public LibraryTest, public ::testing::WithParamInterface<OversizedGame> {};

// The oversized init drops the sane world: map and PLAYERS become null and every size reads 0, not
// the requested value. start_game passes zero players, and nombre_joueurs is set only for the
// second init_ia, so the player cap is tested apart from the sizes. Every entry point then stays
// silent. A later 2 x 3 init builds normally, and its turn refreshes twice, giving 2 * 6 cell
// queries.
TEST_P(OversizedWorld, IsNotBuiltAndTheNextSaneInitWorks) {
  const OversizedGame g = GetParam();
  start_game(3, 3, 1, 0);
  ASSERT_NE(map, nullptr);  // a sane world, which the oversized one replaces
  start_game(g.hauteur, g.largeur, 0);
  host.nombre_joueurs = g.players;
  init_ia();
  EXPECT_EQ(map, nullptr);
  EXPECT_EQ(PLAYERS, nullptr);
  EXPECT_EQ((std::vector<std::int32_t>{LARGEUR, HAUTEUR, NB_JOUEURS}), (std::vector<std::int32_t>{0, 0, 0}));

  host.clear_calls();
  host.deplacements_restants = 2;
  host.peut_poser_bombe = 1;
  EXPECT_EQ(tour(), 0);
  parse_map();
  EXPECT_EQ(fuite(), 0);
  EXPECT_EQ(bonus(), 0);
  EXPECT_EQ(simul_bombe(), 0);
  draw_map();
  EXPECT_EQ(host.call_log(), Log{});
  EXPECT_EQ(trace.text(), "");

  start_game(2, 3, 1, 0);
  ASSERT_NE(map, nullptr);
  ASSERT_NE(PLAYERS, nullptr);
  EXPECT_EQ(PLAYERS[0].puissance, 6);
  tour();
  EXPECT_EQ(host.count("contenu_case"), 2 * 6);
}

// A side of (1 << 24) + 1 is refused even when the other side is 1, and so are 4097 by 4096 and 0
// by INT_MAX. Player counts one past ia::kMaxPlayers and INT_MAX are tried on a 2 x 2 board.
INSTANTIATE_TEST_SUITE_P(PastTheCaps, OversizedWorld,
                         ::testing::Values(OversizedGame{100000, 100000, 1}, OversizedGame{4097, 4096, 1},
                                           OversizedGame{1, (1 << 24) + 1, 1}, OversizedGame{(1 << 24) + 1, 1, 1},
                                           OversizedGame{INT_MAX, INT_MAX, 1}, OversizedGame{0, INT_MAX, 1},
                                           OversizedGame{2, 2, static_cast<std::int32_t>(ia::kMaxPlayers) + 1},
                                           OversizedGame{2, 2, INT_MAX}));

// Negative sizes are stored exactly as given. The loops bounded by -2, -3 and -4 run zero times,
// so no cell or position is ever asked.
TEST_F(Robustness, NegativeCountsBuildAnEmptyWorld) {
  start_game(-2, -3, -4, 0);
  EXPECT_EQ((std::vector<std::int32_t>{HAUTEUR, LARGEUR, NB_JOUEURS}), (std::vector<std::int32_t>{-2, -3, -4}));
  host.deplacements_restants = 1;
  host.peut_poser_bombe = 1;
  EXPECT_EQ(tour(), 0);  // ID 0 names no player
  EXPECT_EQ(host.count("contenu_case"), 0);
  EXPECT_EQ(host.count("position_x"), 0);
  EXPECT_EQ(host.count("aller_xy"), 0);
}

// Each round reshapes the world; round 3, for example, builds 3 x 18 with 4 players. parse_map
// then asks 54 cells and 4 x positions. start_game clears the log, so every count is per round.
TEST_F(Robustness, RepeatedInitsKeepWorking) {
  for (int round = 1; round <= 20; ++round) {
    start_game(round, 21 - round, round % 4 + 1, 0);
    parse_map();
    EXPECT_EQ(host.count("contenu_case"), round * (21 - round)) << round;
    EXPECT_EQ(host.count("position_x"), round % 4 + 1) << round;
  }
}

}  // namespace
}  // namespace ia_test

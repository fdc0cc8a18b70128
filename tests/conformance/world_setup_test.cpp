// Binding to the host's table and building the world state.
#include <climits>

#include "host/content_codes.h"
#include "host/world_state.h"
#include "library_fixture.h"

namespace ia_test {
namespace {

using WorldSetup = LibraryTest;

// init_ia asks the width before the height, although set_game takes the height first. Nothing goes
// to the trace.
TEST_F(WorldSetup, AsksTheFiveSizesOnceEachInOrderAndPrintsNothing) {
  host.set_game(5, 3, 4, 2);
  host.nombre_tours = 300;
  init_ptr_fonctions(host.table());
  init_ia();
  EXPECT_EQ(host.call_log(),
            (Log{"largeur_carte()", "hauteur_carte()", "nombre_joueurs()", "nombre_tours()", "mon_id()"}));
  EXPECT_EQ(LARGEUR, 3);
  EXPECT_EQ(HAUTEUR, 5);
  EXPECT_EQ(NB_JOUEURS, 4);
  EXPECT_EQ(NB_TOURS, 300);
  EXPECT_EQ(ID, 2);
  EXPECT_EQ(trace.text(), "");
}

// The mirror is indexed map[y][x], with y below LARGEUR 3 and x below HAUTEUR 5. All 15 cells
// therefore start at danger 0, and each of the 4 records starts at power 6.
TEST_F(WorldSetup, NewRecordsHavePowerSixAndNewCellsNoDanger) {
  start_game(5, 3, 4);
  ASSERT_NE(PLAYERS, nullptr);
  ASSERT_NE(map, nullptr);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(PLAYERS[i].puissance, 6) << "player " << i;
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x) EXPECT_EQ(map[y][x].boom, 0) << "cell " << x << "," << y;
}

// Host cell (4, 2) lands in map[2][4], so the first index is the y passed second to contenu_case.
// Only that one of the 15 cells holds 42, and the refresh asks all 5 * 3 cells.
TEST_F(WorldSetup, MirrorIsIndexedColumnFirstAndTheHostTakesXFirst) {
  start_game(5, 3, 4);
  host.set_code(4, 2, 42);
  parse_map();
  EXPECT_EQ(map[2][4].contenu, 42);
  int marked = 0;
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x) marked += map[y][x].contenu == 42 ? 1 : 0;
  EXPECT_EQ(marked, 1);
  EXPECT_EQ(host.count("contenu_case"), 15);
}

// The clock value becomes the seed unchanged, and init_ia draws nothing.
TEST_F(WorldSetup, SeedsTheGeneratorWithTheClockInSeconds) {
  random.set_clock(1700000123);
  start_game(2, 2);
  EXPECT_EQ(random.seeds(), (std::vector<unsigned int>{1700000123u}));
  EXPECT_EQ(random.taken(), 0);
}

// After rebinding, the refresh goes wholly to the second table: its one cell and five queries for
// its one player. The first host receives none of them.
TEST_F(WorldSetup, SecondTableReceivesEveryLaterCall) {
  start_game(1, 1);
  FakeHost other;
  other.set_game(1, 1, 1, 0);
  init_ptr_fonctions(other.table());
  parse_map();
  EXPECT_EQ(host.call_log(), Log{});
  EXPECT_EQ(other.call_log(), (Log{"contenu_case(0,0)", "info_joueur_b(0)", "position_x(0)", "position_y(0)",
                                   "info_joueur_a(0)", "puissance_joueur(0)"}));
  EXPECT_EQ(other.faults(), 0);
}

// Before the second init, a refresh shows the bomb at level 3 on map[1][1] and player 1 at power
// 11. After init_ia, every record is back at 6 and all 4 x 6 cells are at 0. The last seed is the
// new clock.
TEST_F(WorldSetup, SecondInitResetsDefaultsAndTakesSizesAnew) {
  start_game(3, 3, 2);
  host.players[0].power = 9;
  host.players[1].power = 11;
  host.place_bomb(1, 1, 2, 6);
  parse_map();
  ASSERT_EQ(map[1][1].boom, 3);
  ASSERT_EQ(PLAYERS[1].puissance, 11);

  host.set_game(4, 6, 3, 1);
  random.set_clock(77);
  init_ia();
  EXPECT_EQ(LARGEUR, 6);
  EXPECT_EQ(HAUTEUR, 4);
  EXPECT_EQ(NB_JOUEURS, 3);
  EXPECT_EQ(ID, 1);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(PLAYERS[i].puissance, 6);
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(map[y][x].boom, 0);
  EXPECT_EQ(random.seeds().back(), 77u);

  // The new arrays have the new sizes: a refresh fills every cell.
  host.clear_calls();
  host.set_code(3, 5, 7);
  parse_map();
  EXPECT_EQ(map[5][3].contenu, 7);
  EXPECT_EQ(host.count("contenu_case"), 24);
}

// The runtime's own next and seed are kept, but the clock is pinned to 1234. Each init therefore
// reseeds with the same value, and the three draws after each init match. The source that
// set_random_source returned is put back at the end.
TEST_F(WorldSetup, SeedWithinTheSameSecondRepeatsTheDraws) {
  // The runtime's generator, seeded from a clock that does not move.
  const ia::RandomSource runtime = ia::runtime_random_source();
  const ia::RandomSource scripted =
      ia::set_random_source({runtime.next, runtime.seed, [] { return static_cast<long long>(1234); }});
  start_game(1, 1);
  const std::int32_t first[3] = {ia::next_random(), ia::next_random(), ia::next_random()};
  init_ia();
  const std::int32_t second[3] = {ia::next_random(), ia::next_random(), ia::next_random()};
  ia::set_random_source(scripted);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(first[i], second[i]);
    EXPECT_GE(first[i], 0);
  }
}

// One content code, each Part's reading of it. The blast column assumes a
// player count of 4.
struct CodeMeaning {
  // Each flag is the answer expected from one ia::codes predicate for code.
  std::int32_t code;
  bool blast_source;
  bool stops_blast;
  bool refused_destination;
  bool bonus_target;
};

class ContentCodeTable : public ::testing::TestWithParam<CodeMeaning> {};

// Each row checks all four predicates on one code, asking is_blast_obstacle with a count of 4.
TEST_P(ContentCodeTable, EachRuleReadsTheCodeAsTheTableSays) {
  const CodeMeaning m = GetParam();
  EXPECT_EQ(ia::codes::is_blast_source(m.code), m.blast_source);
  EXPECT_EQ(ia::codes::is_blast_obstacle(m.code, 4), m.stops_blast);
  EXPECT_EQ(ia::codes::is_refused_destination(m.code), m.refused_destination);
  EXPECT_EQ(ia::codes::is_bonus_target(m.code), m.bonus_target);
}

// Named codes sit beside unnamed neighbours such as 103, 107 and 111 and beside INT_MIN and
// INT_MAX. With 4 players, codes 4, 5 and 99 stop a blast while 0, 1 and 3 do not.
INSTANTIATE_TEST_SUITE_P(
    AllCodeRanges, ContentCodeTable,
    ::testing::Values(CodeMeaning{INT_MIN, false, false, false, false}, CodeMeaning{-1, false, false, false, false},
                      CodeMeaning{0, false, false, true, false}, CodeMeaning{1, false, false, false, false},
                      CodeMeaning{3, false, false, false, false}, CodeMeaning{4, false, true, false, false},
                      CodeMeaning{5, false, true, false, false}, CodeMeaning{99, false, true, false, false},
                      CodeMeaning{CASE_VIDE, false, false, false, false},
                      CodeMeaning{CASE_MUR, false, true, true, false}, CodeMeaning{CASE_BLOC, false, true, true, false},
                      CodeMeaning{103, false, true, false, false},
                      CodeMeaning{CASE_BONUS_BOMBE, false, true, false, true},
                      CodeMeaning{CASE_BONUS_PUISSANCE, false, true, false, true},
                      CodeMeaning{CASE_BONUS_DEPLACEMENT, false, true, false, true},
                      CodeMeaning{107, false, true, false, false}, CodeMeaning{CASE_FEU, false, false, false, false},
                      CodeMeaning{CASE_BOMBE, true, false, true, false},
                      CodeMeaning{CASE_BOMBE_JOUEUR, true, false, true, false},
                      CodeMeaning{111, true, false, false, false}, CodeMeaning{INT_MAX, true, false, false, false}));

// In these cases a code stops a blast when it is at least the player count. So 5 stops a blast
// with 4 players, but neither 5 with 8 nor 99 with 100 does.
TEST(ContentCodes, PlayerCountDecidesWhetherALowCodeStopsABlast) {
  EXPECT_TRUE(ia::codes::is_blast_obstacle(5, 4));
  EXPECT_FALSE(ia::codes::is_blast_obstacle(5, 8));
  EXPECT_FALSE(ia::codes::is_blast_obstacle(99, 100));
  // Signed comparisons: with a negative count only codes below it pass.
  EXPECT_FALSE(ia::codes::is_blast_obstacle(-7, -3));
  EXPECT_TRUE(ia::codes::is_blast_obstacle(0, -3));
}

}  // namespace
}  // namespace ia_test

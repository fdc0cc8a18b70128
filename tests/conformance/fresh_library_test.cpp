// The library as a host finds it right after loading, before any init_ia
// has built a world. These cases get a program of their own: any other
// test's init_ia would leave a world behind.
#include "library_fixture.h"

namespace ia_test {
namespace {

using FreshLibrary = LibraryTest;

TEST_F(FreshLibrary, StartsWithEveryGlobalZeroOrNull) {
  EXPECT_EQ(ptr_fonctions, nullptr);
  EXPECT_EQ(map, nullptr);
  EXPECT_EQ(PLAYERS, nullptr);
  EXPECT_EQ((std::vector<std::int32_t>{ID, TOUR, NB_TOURS, NB_JOUEURS_LICE, NB_JOUEURS, HAUTEUR, LARGEUR}),
            std::vector<std::int32_t>(7, 0));
}

TEST_F(FreshLibrary, BindingTheTableCallsNothing) {
  init_ptr_fonctions(host.table());
  EXPECT_EQ(ptr_fonctions, host.table());
  EXPECT_EQ(host.call_log(), Log{});
}

TEST_F(FreshLibrary, RoutinesBeforeInitAnswerZeroSilently) {
  host.set_game(5, 5, 1, 0);
  host.deplacements_restants = 3;
  host.peut_poser_bombe = 1;
  init_ptr_fonctions(host.table());
  EXPECT_EQ(tour(), 0);
  parse_map();
  EXPECT_EQ(fuite(), 0);
  EXPECT_EQ(bonus(), 0);
  EXPECT_EQ(simul_bombe(), 0);
  draw_map();
  EXPECT_EQ(host.call_log(), Log{});
  EXPECT_EQ(trace.text(), "");
  EXPECT_EQ(random.taken(), 0);
  EXPECT_EQ(TOUR, 0);
}

TEST_F(FreshLibrary, InitWithoutATableDoesNothing) {
  init_ptr_fonctions(nullptr);
  init_ia();
  EXPECT_EQ(map, nullptr);
  EXPECT_EQ(PLAYERS, nullptr);
  EXPECT_EQ(random.seeds(), std::vector<unsigned int>{});
  EXPECT_EQ(tour(), 0);
}

}  // namespace
}  // namespace ia_test

// init_ia when the heap refuses one of the world's three arrays: the world
// is left empty, every entry point returns at once, and the next init_ia
// builds a world again.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "failing_allocator.h"
#include "ia/host_api.h"
#include "support/fake_host.h"
#include "support/scripted_random.h"
#include "support/trace_capture.h"

namespace ia_test {
namespace {

using Log = std::vector<std::string>;

class AllocationFailure : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    init_ptr_fonctions(host.table());
    host.deplacements_restants = 2;
    host.peut_poser_bombe = 1;
    host.place_bomb(1, 1, 2, 6);
  }
  void TearDown() override {
    fail_nothrow_array_allocation(-1);
    EXPECT_EQ(host.faults(), 0);
    init_ptr_fonctions(nullptr);
  }

  void init_game(std::int32_t hauteur, std::int32_t largeur, std::int32_t players) {
    host.set_game(hauteur, largeur, players, 0);
    init_ia();
    host.clear_calls();
    trace.clear();
  }

  FakeHost host;
  ScriptedRandom random{{}, 1};
  TraceCapture trace;
};

// The player's three arrays, in the order it allocates them: the players,
// the column array, the cells.
TEST_P(AllocationFailure, LeavesAnEmptyWorldThatTheNextInitReplaces) {
  init_game(3, 4, 2);  // a world to lose
  ASSERT_NE(map, nullptr);

  fail_nothrow_array_allocation(GetParam());
  init_game(5, 6, 3);
  EXPECT_GT(nothrow_array_allocations(), GetParam()) << "the failing allocation was never asked for";
  EXPECT_EQ(map, nullptr);
  EXPECT_EQ(PLAYERS, nullptr);
  EXPECT_EQ((std::vector<std::int32_t>{LARGEUR, HAUTEUR, NB_JOUEURS}), (std::vector<std::int32_t>{0, 0, 0}));

  EXPECT_EQ(tour(), 0);
  parse_map();
  draw_map();
  EXPECT_EQ(fuite(), 0);
  EXPECT_EQ(bonus(), 0);
  EXPECT_EQ(simul_bombe(), 0);
  EXPECT_EQ(host.call_log(), Log{});
  EXPECT_EQ(trace.text(), "");
  EXPECT_EQ(random.taken(), 0);

  init_game(5, 6, 3);
  ASSERT_NE(map, nullptr);
  ASSERT_NE(PLAYERS, nullptr);
  EXPECT_EQ(PLAYERS[2].puissance, 6);
  EXPECT_EQ(map[5][4].boom, 0);
  tour();
  EXPECT_EQ(host.count("contenu_case"), 2 * 5 * 6);
}

INSTANTIATE_TEST_SUITE_P(EachArray, AllocationFailure, ::testing::Values(0, 1, 2));

}  // namespace
}  // namespace ia_test

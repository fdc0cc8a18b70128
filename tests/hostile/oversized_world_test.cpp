// One extent past the cap is enough to refuse a world, even when the other
// extent is 0 and the board would hold no cell: the dump of a board with
// no columns still prints three lines per x.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <vector>

#include "host/world_state.h"
#include "ia/host_api.h"
#include "support/fake_host.h"
#include "support/trace_capture.h"

namespace ia_test {
namespace {

struct Extents {
  std::int32_t hauteur;
  std::int32_t largeur;
};

class ExtentPastTheCap : public ::testing::TestWithParam<Extents> {
 protected:
  void TearDown() override { init_ptr_fonctions(nullptr); }
  FakeHost host;
  TraceCapture trace;
};

TEST_P(ExtentPastTheCap, BuildsNoWorldAndDumpsNothing) {
  host.set_game(GetParam().hauteur, GetParam().largeur, 1, 0);
  init_ptr_fonctions(host.table());
  init_ia();
  EXPECT_EQ(map, nullptr);
  EXPECT_EQ(PLAYERS, nullptr);
  EXPECT_EQ((std::vector<std::int32_t>{LARGEUR, HAUTEUR, NB_JOUEURS}), (std::vector<std::int32_t>{0, 0, 0}));
  draw_map();
  EXPECT_EQ(tour(), 0);
  EXPECT_EQ(trace.text(), "");
}

INSTANTIATE_TEST_SUITE_P(NoColumns, ExtentPastTheCap,
                         ::testing::Values(Extents{INT_MAX, 0}, Extents{INT_MAX, -1}, Extents{INT_MAX, INT_MIN},
                                           Extents{static_cast<std::int32_t>(ia::kMaxCells) + 1, 0}));

TEST(ExtentAtTheCap, WithoutColumnsIsBuilt) {
  FakeHost host;
  host.set_game(static_cast<std::int32_t>(ia::kMaxCells), 0, 1, 0);
  init_ptr_fonctions(host.table());
  init_ia();
  EXPECT_NE(map, nullptr);
  EXPECT_EQ(HAUTEUR, ia::kMaxCells);
  EXPECT_EQ(LARGEUR, 0);
  init_ptr_fonctions(nullptr);
}

}  // namespace
}  // namespace ia_test

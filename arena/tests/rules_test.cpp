// The game's rules, case by case, on small hand-set boards.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "rules/game.h"
#include "rules/player_port.h"

namespace arena {
namespace {

using Cell = std::pair<int, int>;
using Cells = std::set<Cell>;

// A 9 x 9 board with no blocks: walls on the border and the pillars only.
// Player 0 starts at (1, 1), player 1 at (7, 7).
GameConfig open_board(int players = 2) {
  // A block percent of 0 leaves only the border and pillar walls, so paths and blasts below depend
  // only on what each case sets. The 50-round limit is what nombre_tours reports.
  GameConfig c;
  c.height = 9;
  c.width = 9;
  c.players = players;
  c.block_percent = 0;
  c.round_limit = 50;
  return c;
}

// Scans every cell index and turns each cell with fire into (x, y), so expected sets can be
// compared whole.
Cells fire_cells(const Game& g) {
  Cells out;
  for (int c = 0; c < g.cell_count(); ++c) {
    if (g.fire(c)) out.insert({g.x_of(c), g.y_of(c)});
  }
  return out;
}

// Runs one round in which nobody acts.
void pass_round(Game& g) {
  // No turn begins, so no player moves or drops a bomb. Bombs placed beforehand tick, and those
  // with fuse 1 explode at end_round.
  g.begin_round();
  g.end_round();
}

// ---- board generation --------------------------------------------------------

TEST(ArenaBoard, WallsOnTheBorderAndOnEvenEvenCells) {
  GameConfig c = open_board();
  // With a block percent of 100, every cell that is neither a wall nor kept clear is a block, so
  // the kept-clear cells stand out exactly.
  c.block_percent = 100;
  const Game g(c);
  // x runs over the height and y runs over the width.
  for (int x = 0; x < g.height(); ++x) {
    for (int y = 0; y < g.width(); ++y) {
      // The border is x or y at 0 or 8. Pillars sit where both coordinates are even, for example
      // (2, 2), (2, 4) and (4, 6).
      const bool wall = x == 0 || y == 0 || x == 8 || y == 8 || (x % 2 == 0 && y % 2 == 0);
      // The four 3 x 3 corner areas. Walls are tested first, so (2, 2) inside a corner area is
      // still a wall.
      const bool start_area = (x <= 2 && y <= 2) || (x <= 2 && y >= 6) || (x >= 6 && y <= 2) || (x >= 6 && y >= 6);
      const Terrain t = g.terrain(g.index(x, y));
      if (wall) {
        EXPECT_EQ(t, Terrain::kWall) << x << "," << y;
      } else if (start_area && (x == 1 || x == 7) && (y == 1 || y == 2 || y == 6 || y == 7)) {
        EXPECT_EQ(t, Terrain::kEmpty) << x << "," << y;  // start cell or its neighbour along y
      } else if (start_area && (y == 1 || y == 7) && (x == 2 || x == 6)) {
        EXPECT_EQ(t, Terrain::kEmpty) << x << "," << y;  // neighbour along x
      } else {
        EXPECT_EQ(t, Terrain::kBlock) << x << "," << y;
      }
    }
  }
}

TEST(ArenaBoard, TheSeedDecidesBlocksAndHiddenBonuses) {
  GameConfig c;
  // Two games built from one config must match cell by cell; the third game differs only in its
  // seed.
  const Game a(c), b(c);
  c.seed = 2;
  const Game other(c);
  int blocks = 0, bonuses = 0, differences = 0;
  for (int i = 0; i < a.cell_count(); ++i) {
    EXPECT_EQ(a.terrain(i), b.terrain(i));
    EXPECT_EQ(a.hidden_bonus(i), b.hidden_bonus(i));
    blocks += a.terrain(i) == Terrain::kBlock;
    bonuses += a.hidden_bonus(i) != Terrain::kEmpty;
    differences += a.terrain(i) != other.terrain(i);
  }
  // These are loose bounds: enough blocks and bonuses to matter, with fewer bonuses than blocks.
  EXPECT_GT(blocks, 20);
  EXPECT_GT(bonuses, 3);
  EXPECT_LT(bonuses, blocks);
  EXPECT_GT(differences, 0);
}

TEST(ArenaBoard, PlayersStartInTheInnerCorners) {
  const Game g(open_board(4));
  // Player 1 starts in the corner opposite player 0, and players 2 and 3 take the two remaining
  // corners.
  const Cell expected[4] = {{1, 1}, {7, 7}, {1, 7}, {7, 1}};
  for (int p = 0; p < 4; ++p) {
    EXPECT_EQ(Cell(g.x_of(g.player(p).cell), g.y_of(g.player(p).cell)), expected[p]);
    // Every player starts with power 6, one bomb and three moves per turn.
    EXPECT_EQ(g.player(p).power, 6);
    EXPECT_EQ(g.player(p).bombs_left, 1);
    EXPECT_EQ(g.player(p).moves_per_turn, 3);
  }
}

TEST(ArenaBoard, BadConfigurationsAreNamed) {
  // Each case breaks one field of the default config. The error text must name that field, and the
  // constructor throws invalid_argument. Bounds are crossed both ways: height 4 and players 0
  // below, width 64 and players 5 above.
  struct Case {
    std::function<void(GameConfig&)> change;
    const char* word;
  } cases[] = {
      {[](GameConfig& c) { c.height = 4; }, "height"},         {[](GameConfig& c) { c.width = 64; }, "width"},
      {[](GameConfig& c) { c.players = 5; }, "players"},       {[](GameConfig& c) { c.players = 0; }, "players"},
      {[](GameConfig& c) { c.round_limit = 0; }, "round"},     {[](GameConfig& c) { c.moves_per_turn = 0; }, "moves"},
      {[](GameConfig& c) { c.block_percent = 101; }, "block"},
  };
  for (const Case& k : cases) {
    GameConfig c;
    k.change(c);
    EXPECT_NE(config_error(c).find(k.word), std::string::npos) << config_error(c);
    EXPECT_THROW(Game{c}, std::invalid_argument);
  }
  // The default config is valid, so its error is the empty string.
  EXPECT_EQ(config_error(GameConfig{}), "");
}

// ---- content codes -------------------------------------------------------------

TEST(ArenaCodes, WhatEachCellAnswers) {
  Game g(open_board(3));
  g.place_player(2, 1, 1);  // players 0 and 2 share (1, 1)
  g.set_terrain(1, 3, Terrain::kBlock);
  g.set_terrain(3, 1, Terrain::kBonusBomb);
  g.set_terrain(3, 3, Terrain::kBonusPower);
  g.set_terrain(3, 5, Terrain::kBonusMove);
  // place_bomb takes x, y, owner, fuse and power, in that order, as ServicesOfOnePlayer reads
  // back.
  g.place_bomb(5, 1, 0, 4, 6);
  g.set_fire(5, 3);
  g.place_bomb(7, 7, 1, 4, 6);  // under player 1
  // Read against the setup: (1, 2) is left empty, and (0, 0) and (2, 2) are walls. (-1, 4), (4, 9)
  // and (9, 9) lie off the 9 x 9 board and answer as the walls do. (5, 1) holds a bomb alone, and
  // (7, 7) holds a bomb under player 1. A cell with players answers a living player's index: 0 at
  // (1, 1), then 2 once player 0 forfeits.
  struct Case {
    int x, y;
    std::int32_t code;
  } cases[] = {
      {1, 1, 0},   {7, 7, 110}, {1, 2, 100}, {0, 0, 101}, {2, 2, 101},  {1, 3, 102}, {3, 1, 104},
      {3, 3, 105}, {3, 5, 106}, {5, 1, 109}, {5, 3, 108}, {-1, 4, 101}, {4, 9, 101}, {9, 9, 101},
  };
  for (const Case& k : cases) EXPECT_EQ(g.content_code(k.x, k.y), k.code) << k.x << "," << k.y;
  g.forfeit(0);
  EXPECT_EQ(g.content_code(1, 1), 2) << "a dead player no longer shows";
}

TEST(ArenaCodes, ServicesOfOnePlayer) {
  Game g(open_board(2));
  // Player 1's bomb at (1, 3), with fuse 4 and power 8.
  g.place_bomb(1, 3, 1, 4, 8);
  g.begin_round();
  // The port answers for player 0 during its turn; tour_courant is 1 after the first begin_round.
  g.begin_turn(0);
  const PlayerPort port(g, 0);
  EXPECT_EQ(port.mon_id(), 0);
  EXPECT_EQ(port.nombre_joueurs(), 2);
  EXPECT_EQ(port.nombre_joueurs_lice(), 2);
  EXPECT_EQ(port.nombre_tours(), 50);
  EXPECT_EQ(port.tour_courant(), 1);
  EXPECT_EQ(port.largeur_carte(), 9);
  EXPECT_EQ(port.hauteur_carte(), 9);
  EXPECT_EQ(port.deplacements_restants(), 3);
  EXPECT_EQ(port.position_x(1), 7);
  EXPECT_EQ(port.position_y(1), 7);
  EXPECT_EQ(port.puissance_joueur(1), 6);
  // Both read 1 for a living player 1 that holds its one bomb. info_joueur_a drops to 0 once the
  // player forfeits, and info_joueur_b follows the bombs left, as ADropTakesABombUntilItExplodes
  // shows.
  EXPECT_EQ(port.info_joueur_a(1), 1);
  EXPECT_EQ(port.info_joueur_b(1), 1);
  EXPECT_EQ(port.puissance_bombe(1, 3), 8);
  EXPECT_EQ(port.delai_bombe(1, 3), 4);
  // A cell with no bomb answers 0 for both.
  EXPECT_EQ(port.puissance_bombe(1, 2), 0);
  EXPECT_EQ(port.delai_bombe(1, 2), 0);
  EXPECT_EQ(port.position_x(5), 0) << "no such player";
  // The port reads the live game, so the forfeit shows at once.
  g.forfeit(1);
  EXPECT_EQ(port.info_joueur_a(1), 0);
  EXPECT_EQ(port.nombre_joueurs_lice(), 1);
}

// ---- blasts --------------------------------------------------------------------

struct BlastCase {
  const char* name;
  std::function<void(Game&)> setup;
  Cell bomb;
  int power;
  Cells fire;           // cells laid with fire afterwards
  Cells revealed = {};  // destroyed blocks that showed a bonus instead
};

TEST(ArenaBlast, ShapesAndWhereRaysStop) {
  const auto none = [](Game&) {};
  // The cases fit a reach of power / 2 - 1 cells past the bomb's own cell: 6 and 7 give 2, 4 gives
  // 1, 2 gives 0, and 10 gives 4, cut short by the border wall. Each ray stops at the first wall,
  // pillar, block or bonus. A block or bonus it meets is destroyed and burns; a wall does not.
  const BlastCase cases[] = {
      {"power 6 covers 3 cells per ray, its own included",
       none,
       {3, 3},
       6,
       {{1, 3}, {2, 3}, {3, 3}, {4, 3}, {5, 3}, {3, 1}, {3, 2}, {3, 4}, {3, 5}}},
      {"power 7 reaches as far as power 6",
       none,
       {3, 3},
       7,
       {{1, 3}, {2, 3}, {3, 3}, {4, 3}, {5, 3}, {3, 1}, {3, 2}, {3, 4}, {3, 5}}},
      {"power 4 reaches one cell", none, {3, 3}, 4, {{2, 3}, {3, 3}, {4, 3}, {3, 2}, {3, 4}}},
      {"power 2 sweeps its own cell only", none, {3, 3}, 2, {{3, 3}}},
      {"the border wall stops power 10",
       none,
       {1, 1},
       10,
       {{1, 1}, {1, 2}, {1, 3}, {1, 4}, {1, 5}, {2, 1}, {3, 1}, {4, 1}, {5, 1}}},
      {"a pillar stops a ray unharmed", none, {1, 2}, 6, {{1, 1}, {1, 2}, {1, 3}, {1, 4}}},
      {"a wall stops the ray before it",
       [](Game& g) { g.set_terrain(3, 4, Terrain::kWall); },
       {3, 3},
       6,
       {{1, 3}, {2, 3}, {3, 3}, {4, 3}, {5, 3}, {3, 1}, {3, 2}}},
      {"a block is destroyed and stops the ray",
       [](Game& g) { g.set_terrain(3, 4, Terrain::kBlock); },
       {3, 3},
       6,
       {{1, 3}, {2, 3}, {3, 3}, {4, 3}, {5, 3}, {3, 1}, {3, 2}, {3, 4}}},
      {"a block may reveal a bonus, shown instead of fire",
       [](Game& g) { g.set_terrain(3, 4, Terrain::kBlock, Terrain::kBonusPower); },
       {3, 3},
       6,
       {{1, 3}, {2, 3}, {3, 3}, {4, 3}, {5, 3}, {3, 1}, {3, 2}},
       {{3, 4}}},
      {"a bonus is destroyed and stops the ray",
       [](Game& g) { g.set_terrain(3, 4, Terrain::kBonusMove); },
       {3, 3},
       6,
       {{1, 3}, {2, 3}, {3, 3}, {4, 3}, {5, 3}, {3, 1}, {3, 2}, {3, 4}}},
      {"fire does not stop a ray",
       [](Game& g) { g.set_fire(3, 4); },
       {3, 3},
       6,
       {{1, 3}, {2, 3}, {3, 3}, {4, 3}, {5, 3}, {3, 1}, {3, 2}, {3, 4}, {3, 5}}},
  };
  for (const BlastCase& k : cases) {
    SCOPED_TRACE(k.name);
    Game g(open_board());
    k.setup(g);
    // Owner 0 and fuse 1, so the bomb goes off at the end of the one round below.
    g.place_bomb(k.bomb.first, k.bomb.second, 0, 1, k.power);
    g.begin_round();
    g.end_round();
    EXPECT_EQ(fire_cells(g), k.fire);
    // A revealed bonus replaces the block, which is why its cell is missing from the fire set.
    for (const Cell& c : k.revealed) EXPECT_TRUE(is_bonus(g.terrain(g.index(c.first, c.second))));
    EXPECT_TRUE(g.bombs().empty());
    // place_bomb takes nothing from bombs_left, so getting the bomb back lifts the starting 1 to
    // 2.
    EXPECT_EQ(g.player(0).bombs_left, 2) << "the owner gets its bomb back";
  }
}

TEST(ArenaBlast, FireLastsOneRound) {
  Game g(open_board());
  // With fuse 1, the bomb explodes at the end of the first round and leaves fire (108) on its
  // cell; the next round clears the cell back to 100.
  g.place_bomb(3, 3, 0, 1, 6);
  pass_round(g);
  EXPECT_EQ(g.content_code(3, 3), 108);
  pass_round(g);
  EXPECT_EQ(g.content_code(3, 3), 100);
}

TEST(ArenaBlast, BombsTickFromFourToOneThenExplode) {
  Game g(open_board());
  g.begin_round();
  g.begin_turn(0);
  PlayerPort port(g, 0);
  ASSERT_EQ(port.poser_bombe(), 1);
  // Power 6 reaches two cells, (1, 2) and (1, 3), so (1, 4) is just out of reach.
  port.aller_xy(1, 4);  // out of the blast
  // Read in the round of the drop, before that round ends.
  std::vector<int> seen = {port.delai_bombe(1, 1)};
  g.end_round();
  for (int round = 2; round <= 4; ++round) {
    g.begin_round();
    // Read after each begin_round, so each value is the fuse during that round.
    seen.push_back(port.delai_bombe(1, 1));
    g.end_round();
  }
  EXPECT_EQ(seen, (std::vector<int>{4, 3, 2, 1}));
  EXPECT_EQ(g.content_code(1, 1), 108) << "exploded at the end of the round it read 1";
}

TEST(ArenaBlast, ChainReactions) {
  struct Case {
    const char* name;
    std::vector<std::pair<Cell, int>> bombs;  // cell, fuse (all power 6, owner 0)
    std::function<void(Game&)> setup;
    int explosions;
    int chained;
  } cases[] = {
      {"a swept bomb explodes in the same round", {{{3, 1}, 1}, {{3, 3}, 4}}, [](Game&) {}, 2, 1},
      {"chains go on from bomb to bomb", {{{1, 1}, 1}, {{1, 3}, 4}, {{1, 5}, 4}, {{3, 5}, 3}}, [](Game&) {}, 4, 3},
      {"a bomb out of reach waits", {{{1, 1}, 1}, {{1, 5}, 4}}, [](Game&) {}, 1, 0},
      {"a block shields a bomb",
       {{{3, 1}, 1}, {{3, 3}, 4}},
       [](Game& g) { g.set_terrain(3, 2, Terrain::kBlock); },
       1,
       0},
  };
  // Power 6 reaches two cells. (3, 1) sweeps (3, 3). (1, 1) sweeps (1, 3), which sweeps (1, 5),
  // which sweeps (3, 5). (1, 5) is four cells from (1, 1), out of reach. In the last case the
  // block at (3, 2) meets the ray first.
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Game g(open_board());
    k.setup(g);
    for (const auto& [cell, fuse] : k.bombs) g.place_bomb(cell.first, cell.second, 0, fuse, 6);
    g.begin_round();
    g.end_round();
    int explosions = 0, chained = 0;
    for (const Event& e : g.events()) {
      if (e.kind != EventKind::kExplosion) continue;
      ++explosions;
      // other is 1 on an explosion set off by another bomb's blast, which is what counts it as
      // chained.
      chained += e.other == 1;
    }
    EXPECT_EQ(explosions, k.explosions);
    EXPECT_EQ(chained, k.chained);
    // Bombs that did not go off stay on the board.
    EXPECT_EQ(static_cast<int>(g.bombs().size()), static_cast<int>(k.bombs.size()) - k.explosions);
  }
}

TEST(ArenaBlast, BlocksAreTracedOnTheBoardBeforeTheRound) {
  // Both bombs sweep the block at (3, 3); neither ray goes past it, and the
  // first bomb dropped is credited.
  Game g(open_board());
  g.set_terrain(3, 3, Terrain::kBlock);
  g.place_bomb(3, 1, 1, 1, 8);
  g.place_bomb(3, 5, 0, 1, 8);
  pass_round(g);
  // Only player 1, whose bomb was placed first, counts the block, and the cell then shows fire
  // (108).
  EXPECT_EQ(g.player(1).blocks_destroyed, 1);
  EXPECT_EQ(g.player(0).blocks_destroyed, 0);
  EXPECT_EQ(g.content_code(3, 3), 108);
}

// ---- deaths ----------------------------------------------------------------------

TEST(ArenaDeaths, WhoDiesAndByWhoseBomb) {
  struct Case {
    const char* name;
    std::function<void(Game&)> setup;
    std::vector<int> killers;  // per player: -2 alive, else the killer
  } cases[] = {
      {"a player on a ray dies, killed by the owner",
       [](Game& g) {
         // Player 1 moves into the ray at (1, 3), and player 0 moves off its own bomb to (5, 5).
         g.place_player(1, 1, 3);
         g.place_bomb(1, 1, 0, 1, 6);
         g.place_player(0, 5, 5);
       },
       {-2, 0}},
      {"its own bomb is a suicide", [](Game& g) { g.place_bomb(1, 1, 0, 1, 6); }, {0, -2}},
      {"a block shields a player",
       [](Game& g) {
         // The block at (1, 2) stops the ray before it reaches player 1 at (1, 3).
         g.set_terrain(1, 2, Terrain::kBlock);
         g.place_player(1, 1, 3);
         g.place_bomb(1, 1, 0, 1, 6);
         g.place_player(0, 5, 5);
       },
       {-2, -2}},
      {"players sharing a swept cell die together",
       [](Game& g) {
         // Player 1 joins player 0 on (1, 1), two cells from player 1's own bomb at (1, 3), so
         // both deaths credit player 1.
         g.place_player(1, 1, 1);
         g.place_bomb(1, 3, 1, 1, 6);
       },
       {1, 1}},
      {"standing in fire is harmless",
       [](Game& g) {
         g.set_fire(1, 1);
         g.set_fire(7, 7);
       },
       {-2, -2}},
      {"the first bomb dropped takes the kill",
       [](Game& g) {
         g.place_player(0, 5, 5);
         g.place_player(1, 3, 3);
         // Both bombs sweep player 1 at (3, 3). Player 1's own bomb at (3, 1) was placed first, so
         // player 1 is the killer rather than player 0.
         g.place_bomb(3, 1, 1, 1, 6);
         g.place_bomb(1, 3, 0, 1, 6);
       },
       {-2, 1}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Game g(open_board());
    k.setup(g);
    pass_round(g);
    for (int p = 0; p < 2; ++p) {
      const PlayerState& s = g.player(p);
      if (k.killers[static_cast<std::size_t>(p)] == -2) {
        EXPECT_TRUE(s.alive) << p;
      } else {
        EXPECT_FALSE(s.alive) << p;
        EXPECT_EQ(s.death_cause, DeathCause::kBlast);
        EXPECT_EQ(s.killer, k.killers[static_cast<std::size_t>(p)]);
        // pass_round plays round 1, so every death here falls in round 1.
        EXPECT_EQ(s.death_round, 1);
      }
    }
  }
}

// ---- moves -----------------------------------------------------------------------

TEST(ArenaMoves, Distances) {
  Game g(open_board());
  g.set_terrain(1, 4, Terrain::kBlock);
  g.set_terrain(3, 1, Terrain::kBonusPower);
  g.set_fire(1, 2);
  g.place_bomb(5, 1, 1, 4, 6);
  // A distance is the step count of the shortest path over walkable cells, or -1 when there is
  // none. Fire and bonuses can be crossed; walls, blocks, bombs and cells off the board cannot.
  g.begin_round();
  g.begin_turn(0);
  struct Case {
    int x, y, distance;
    const char* why;
  } cases[] = {
      {1, 1, 0, "own cell"},        {1, 2, 1, "fire is walkable"},
      {1, 3, 2, "straight"},        {3, 1, 2, "bonuses are walkable"},
      {3, 3, 4, "around a pillar"}, {1, 5, 8, "around the block at (1, 4)"},
      {2, 2, -1, "pillar"},         {1, 4, -1, "block"},
      {5, 1, -1, "bomb"},           {6, 1, 11, "behind the bomb, the long way"},
      {0, 1, -1, "border"},         {-1, 1, -1, "off the board"},
      {1, 9, -1, "off the board"},  {7, 7, 12, "a cell with another player"},
  };
  // Traced around the block: from (1, 1) to (1, 3), across to (3, 3), down to (3, 5) and back to
  // (1, 5) is 8 steps. A cell holding another player still has a distance: 12 to (7, 7).
  for (const Case& k : cases) EXPECT_EQ(g.distance(0, k.x, k.y), k.distance) << k.why;
}

TEST(ArenaMoves, RefusedMovesChangeNothing) {
  struct Case {
    int x, y;
    const char* why;
  } cases[] = {{1, 5, "farther than the moves left"}, {2, 2, "a wall"}, {-3, 0, "off the board"}, {9, 1, "off"}};
  // Each case gets a fresh game, so a wrongly accepted move cannot spoil the next case.
  for (const Case& k : cases) {
    Game g(open_board());
    g.begin_round();
    g.begin_turn(0);
    PlayerPort port(g, 0);
    // A refused move answers 0 and leaves the position and the three moves as they were; (1, 5) is
    // four steps away.
    EXPECT_EQ(port.aller_xy(k.x, k.y), 0) << k.why;
    EXPECT_EQ(port.position_x(0), 1);
    EXPECT_EQ(port.position_y(0), 1);
    EXPECT_EQ(port.deplacements_restants(), 3);
  }
}

TEST(ArenaMoves, MovesAreSpentStepByStep) {
  Game g(open_board());
  g.begin_round();
  g.begin_turn(0);
  PlayerPort port(g, 0);
  EXPECT_EQ(port.aller_xy(1, 1), 1) << "staying put costs nothing";
  EXPECT_EQ(port.deplacements_restants(), 3);
  // A move costs its path length: two steps to (1, 3) leave one move.
  EXPECT_EQ(port.aller_xy(1, 3), 1);
  EXPECT_EQ(port.deplacements_restants(), 1);
  // (1, 5) is two more steps away. A move that costs more than what is left is refused whole, not
  // taken part way.
  EXPECT_EQ(port.aller_xy(1, 5), 0) << "two steps, one move left";
  EXPECT_EQ(port.aller_xy(1, 4), 1);
  EXPECT_EQ(port.deplacements_restants(), 0);
  // With no moves left, even one step back is refused.
  EXPECT_EQ(port.aller_xy(1, 3), 0);
  EXPECT_EQ(port.position_y(0), 4);
  g.end_round();
  g.begin_round();
  g.begin_turn(0);
  // The same port reads the count restored at begin_turn.
  EXPECT_EQ(port.deplacements_restants(), 3) << "a new turn, a full count";
}

TEST(ArenaMoves, BonusesOnThePathAreTakenWithTheirEffects) {
  struct Case {
    Terrain bonus;
    int power, capacity, bombs_left, moves_next_turn, moves_left_now;
  } cases[] = {
      {Terrain::kBonusBomb, 6, 2, 2, 3, 1},
      {Terrain::kBonusPower, 8, 1, 1, 3, 1},
      {Terrain::kBonusMove, 6, 1, 1, 4, 1},
  };
  // Crossing (1, 2) on the way to (1, 3) spends two of the three moves, leaving 1 whatever the
  // bonus. The bomb bonus lifts capacity and bombs left from 1 to 2. The power bonus lifts power
  // from 6 to 8. The move bonus leaves this turn's count alone but gives 4 at the next turn.
  for (const Case& k : cases) {
    Game g(open_board());
    g.set_terrain(1, 2, k.bonus);  // crossed on the way to (1, 3)
    g.begin_round();
    g.begin_turn(0);
    ASSERT_TRUE(g.move_to(0, 1, 3));
    const PlayerState& s = g.player(0);
    EXPECT_EQ(s.power, k.power);
    EXPECT_EQ(s.bomb_capacity, k.capacity);
    EXPECT_EQ(s.bombs_left, k.bombs_left);
    EXPECT_EQ(s.moves_left, k.moves_left_now);
    EXPECT_EQ(s.bonuses_taken, 1);
    // A taken bonus leaves its cell empty.
    EXPECT_EQ(g.content_code(1, 2), 100);
    g.end_round();
    g.begin_round();
    g.begin_turn(0);
    EXPECT_EQ(g.player(0).moves_left, k.moves_next_turn);
  }
}

TEST(ArenaMoves, APathPicksUpEveryBonusItCrosses) {
  Game g(open_board());
  g.set_terrain(1, 2, Terrain::kBonusPower);
  g.set_terrain(1, 3, Terrain::kBonusPower);
  g.begin_round();
  g.begin_turn(0);
  // Both bonuses lie on the straight path to (1, 4), so power goes from 6 to 8 to 10.
  ASSERT_TRUE(g.move_to(0, 1, 4));
  EXPECT_EQ(g.player(0).power, 10);
  EXPECT_EQ(g.player(0).bonuses_taken, 2);
}

// ---- bombs ------------------------------------------------------------------------

TEST(ArenaBombs, WhoMayDrop) {
  struct Case {
    const char* name;
    std::function<void(Game&)> setup;
    int allowed;
  } cases[] = {
      {"alive with a bomb left", [](Game&) {}, 1},
      {"no bomb left", [](Game& g) { g.set_player_bombs(0, 0); }, 0},
      {"a bomb already on its cell", [](Game& g) { g.place_bomb(1, 1, 1, 4, 6); }, 0},
      {"dead", [](Game& g) { g.forfeit(0); }, 0},
  };
  for (const Case& k : cases) {
    // Each case gets a fresh game; in the bomb case, player 1's bomb sits on player 0's cell at
    // (1, 1).
    Game g(open_board(3));
    k.setup(g);
    g.begin_round();
    g.begin_turn(0);
    const PlayerPort port(g, 0);
    // The check and the drop give the same answer in every case.
    EXPECT_EQ(port.peut_poser_bombe(), k.allowed) << k.name;
    EXPECT_EQ(port.poser_bombe(), k.allowed) << k.name;
  }
}

TEST(ArenaBombs, ADropTakesABombUntilItExplodes) {
  Game g(open_board());
  // Two bombs, so that the second drop below can succeed.
  g.set_player_bombs(0, 2);
  g.begin_round();
  g.begin_turn(0);
  PlayerPort port(g, 0);
  ASSERT_EQ(port.poser_bombe(), 1);
  // Right after the drop, the cell holds both the player and its bomb (110); once the player
  // leaves, the bomb alone shows 109.
  EXPECT_EQ(port.contenu_case(1, 1), 110);
  EXPECT_EQ(port.info_joueur_b(0), 1);
  EXPECT_EQ(port.poser_bombe(), 0) << "one bomb per cell";
  EXPECT_EQ(port.aller_xy(1, 3), 1) << "a player may leave its bomb's cell";
  EXPECT_EQ(port.contenu_case(1, 1), 109);
  // A bomb blocks movement even for its owner, as in Distances.
  EXPECT_EQ(port.aller_xy(1, 1), 0) << "but not walk back onto it";
  EXPECT_EQ(port.poser_bombe(), 1);
  // info_joueur_b reads 1 after the first drop and 0 after the second, counting down the two
  // bombs.
  EXPECT_EQ(port.info_joueur_b(0), 0);
  EXPECT_EQ(g.player(0).bombs_dropped, 2);
}

// ---- the end of a match --------------------------------------------------------

TEST(ArenaEnd, WhenTheMatchEndsAndWhoWins) {
  struct Case {
    const char* name;
    int players;
    std::function<void(Game&)> setup;
    bool over;
    int winner;
  } cases[] = {
      {"two alive: goes on", 2, [](Game&) {}, false, -1},
      {"one of two left: it wins", 2, [](Game& g) { g.place_bomb(7, 5, 0, 1, 6); }, true, 0},
      {"both die in one round: a draw", 2,
       [](Game& g) {
         g.place_bomb(1, 3, 0, 1, 6);
         g.place_bomb(7, 5, 0, 1, 6);
       },
       true, -1},
      {"a lone player plays on", 1, [](Game&) {}, false, -1},
      {"a lone player that dies ends it", 1, [](Game& g) { g.place_bomb(1, 2, 0, 1, 6); }, true, -1},
      {"two of three left: goes on", 3, [](Game& g) { g.place_bomb(1, 6, 0, 1, 6); }, false, -1},
  };
  // All bombs have fuse 1 and power 6. (7, 5) sweeps player 1 at (7, 7), (1, 3) sweeps player 0 at
  // (1, 1), (1, 2) sweeps the lone player 0, and (1, 6) reaches only player 2 at (1, 7). A winner
  // of -1 stands both for a draw and for a match still going.
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Game g(open_board(k.players));
    k.setup(g);
    pass_round(g);
    EXPECT_EQ(g.over(), k.over);
    EXPECT_EQ(g.winner(), k.winner);
  }
}

TEST(ArenaEnd, TheRoundLimitEndsItInADraw) {
  GameConfig c = open_board();
  // Three rounds in which nobody acts: the match stays open through each round and ends at the
  // limit.
  c.round_limit = 3;
  Game g(c);
  for (int i = 0; i < 3; ++i) {
    ASSERT_FALSE(g.over());
    pass_round(g);
  }
  EXPECT_TRUE(g.over());
  EXPECT_EQ(g.winner(), -1);
  // Once the match is over, starting another round throws logic_error.
  EXPECT_THROW(g.begin_round(), std::logic_error);
}

}  // namespace
}  // namespace arena

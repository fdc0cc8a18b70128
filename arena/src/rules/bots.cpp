#include "rules/bots.h"

#include <algorithm>
#include <array>
#include <vector>

#include "rules/rng.h"

namespace arena {
namespace {

// Stays where it is and never drops a bomb.
class IdleBot final : public Seat {
 public:
  std::string label() const override { return "idle"; }
  std::string kind() const override { return "bot"; }
  void start(PlayerPort&) override {}
  void play_turn(PlayerPort&) override {}
};

// Walks to a random cell within its moves, then drops a bomb one turn in five.
class RandomBot final : public Seat {
 public:
  explicit RandomBot(std::uint64_t seed) : rng_(seed) {}
  std::string label() const override { return "random"; }
  std::string kind() const override { return "bot"; }
  void start(PlayerPort&) override {}

  void play_turn(PlayerPort& port) override {
    Game& game = port.game();
    const int me = port.player();
    const int moves = game.player(me).moves_left;
    const PathField& paths = game.paths(me, moves);
    const auto reached = paths.reached();
    std::size_t within = reached.size();  // sorted by distance
    while (within > 1 && paths.distance(reached[within - 1]) > moves) --within;
    const int target = reached[rng_.below(static_cast<std::uint32_t>(within))];
    game.move_to(me, game.x_of(target), game.y_of(target));
    if (rng_.below(5) == 0) game.drop(me);
  }

 private:
  Rng rng_;
};

// Flees the cells that the bombs on the board will sweep (chains included),
// bombs blocks and opponents next to it when it can reach a safe cell the
// same turn, and otherwise walks toward the nearest bonus or the nearest
// place to bomb a block, never ending a turn where a blast will pass.
class GreedyBot final : public Seat {
 public:
  std::string label() const override { return "greedy"; }
  std::string kind() const override { return "bot"; }
  void start(PlayerPort& port) override {
    const auto cells = static_cast<std::size_t>(port.game().cell_count());
    danger_.assign(cells, 0);
    mark_.assign(cells, 0);
  }

  void play_turn(PlayerPort& port) override {
    Game& game = port.game();
    const int me = port.player();
    const PlayerState& self = game.player(me);
    const int moves = self.moves_left;
    const int own = self.cell;
    compute_danger(game, -1, 0);
    const PathField& paths = game.paths(me);

    if (danger_[at(own)] != 0) {
      walk_to(game, me, refuge(paths, moves, true));
      return;
    }
    if (game.can_drop(me) && worth_bombing(game, me)) {
      compute_danger(game, own, self.power);
      const int safe = refuge(paths, moves, false);
      if (safe >= 0) {
        game.drop(me);
        walk_to(game, me, safe);
        return;
      }
      compute_danger(game, -1, 0);
    }
    const int goal = pick_goal(game, paths, me);
    if (goal >= 0) walk_to(game, me, safe_step_toward(paths, goal, moves));
  }

 private:
  static std::size_t at(int i) { return static_cast<std::size_t>(i); }

  // danger_[c]: 0 when no bomb will sweep c, else the number of rounds until
  // the first blast does (1: at the end of this round). A bomb set off by
  // another explodes with it. `extra_cell` adds a bomb about to be dropped.
  void compute_danger(const Game& game, int extra_cell, int extra_power) {
    std::fill(danger_.begin(), danger_.end(), 0);
    const auto board_bombs = game.bombs();
    bombs_.assign(board_bombs.begin(), board_bombs.end());
    if (extra_cell >= 0) bombs_.push_back(Bomb{extra_cell, -1, kBombFuse, extra_power, false});
    for (bool changed = true; changed;) {
      changed = false;
      for (const Bomb& b : bombs_) {
        game.for_each_blast_cell(b.cell, b.power, [&](int c) {
          for (Bomb& other : bombs_) {
            if (other.cell == c && other.fuse > b.fuse) {
              other.fuse = b.fuse;
              changed = true;
            }
          }
        });
      }
    }
    for (const Bomb& b : bombs_) {
      game.for_each_blast_cell(b.cell, b.power, [&](int c) {
        std::uint8_t& d = danger_[at(c)];
        const auto fuse = static_cast<std::uint8_t>(b.fuse);
        if (d == 0 || fuse < d) d = fuse;
      });
    }
  }

  // The nearest safe cell within the moves; with `fallback`, when none is
  // safe, the reachable cell whose blast comes last.
  int refuge(const PathField& paths, int moves, bool fallback) const {
    int best = -1;
    int best_danger = 0;
    for (const std::uint16_t c : paths.reached()) {
      if (paths.distance(c) > moves) break;
      const int d = danger_[c];
      if (d == 0) return c;
      if (fallback && d > best_danger) {
        best = c;
        best_danger = d;
      }
    }
    return best;
  }

  bool worth_bombing(const Game& game, int me) {
    const PlayerState& self = game.player(me);
    const int w = game.width();
    for (const int n : {self.cell - w, self.cell + w, self.cell - 1, self.cell + 1}) {
      if (game.terrain(n) == Terrain::kBlock) return true;
    }
    std::fill(mark_.begin(), mark_.end(), 0);
    game.for_each_blast_cell(self.cell, self.power, [&](int c) { mark_[at(c)] = 1; });
    for (int p = 0; p < game.player_count(); ++p) {
      const PlayerState& other = game.player(p);
      if (p != me && other.alive && mark_[at(other.cell)] != 0) return true;
    }
    return false;
  }

  // A bonus, else a cell next to a block, else a cell next to an opponent:
  // the nearest reachable one.
  int pick_goal(const Game& game, const PathField& paths, int me) const {
    const int w = game.width();
    const auto reached = paths.reached();
    for (const std::uint16_t c : reached) {
      if (is_bonus(game.terrain(c))) return c;
    }
    for (const std::uint16_t c : reached) {
      if (paths.distance(c) == 0 || danger_[c] != 0) continue;
      for (const int n : {c - w, c + w, c - 1, c + 1}) {
        if (game.terrain(n) == Terrain::kBlock) return c;
      }
    }
    for (const std::uint16_t c : reached) {
      if (paths.distance(c) == 0) continue;
      const int o = game.occupant(c);
      if (o >= 0 && o != me) return c;
    }
    return -1;
  }

  // The farthest cell along the path to `goal` that is within the moves and
  // safe; the origin when there is none.
  int safe_step_toward(const PathField& paths, int goal, int moves) const {
    for (int c = goal; c != paths.origin(); c = paths.parent(c)) {
      if (paths.distance(c) <= moves && danger_[at(c)] == 0) return c;
    }
    return paths.origin();
  }

  static void walk_to(Game& game, int me, int cell) {
    if (cell >= 0) game.move_to(me, game.x_of(cell), game.y_of(cell));
  }

  std::vector<std::uint8_t> danger_;
  std::vector<std::uint8_t> mark_;
  std::vector<Bomb> bombs_;
};

constexpr std::array<std::string_view, 3> kBotNames = {"idle", "random", "greedy"};

}  // namespace

std::span<const std::string_view> bot_names() { return kBotNames; }

bool is_bot_name(std::string_view name) {
  return std::find(kBotNames.begin(), kBotNames.end(), name) != kBotNames.end();
}

std::unique_ptr<Seat> make_bot(std::string_view name, std::uint64_t seed) {
  if (name == "idle") return std::make_unique<IdleBot>();
  if (name == "random") return std::make_unique<RandomBot>(seed);
  if (name == "greedy") return std::make_unique<GreedyBot>();
  return nullptr;
}

}  // namespace arena

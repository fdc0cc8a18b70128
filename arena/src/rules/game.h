// The rules engine: one match's board, players and bombs, and every rule of
// the game (see docs/rules.md). Seats act on it only through the per-player
// actions below, which are exactly the services the libraries get.
//
// Cells are numbered x * width + y (x down, y across). The border is always
// wall, so every neighbour of a cell a player or a bomb can occupy is on the
// board and the engine never needs a bounds check inside the grid.
//
// Nothing here allocates once the game is built: every per-round buffer is
// sized for the board at reset() and reused.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "ia/host_api.h"

namespace arena {

inline constexpr int kMaxPlayers = 4;
inline constexpr int kMinSide = 5;
inline constexpr int kMaxSide = 63;
inline constexpr int kBombFuse = 4;
inline constexpr int kStartPower = 6;
inline constexpr int kStartBombs = 1;
inline constexpr int kPowerBonusStep = 2;

enum class Terrain : std::uint8_t { kEmpty, kWall, kBlock, kBonusBomb, kBonusPower, kBonusMove };

inline bool is_bonus(Terrain t) { return t >= Terrain::kBonusBomb; }
std::int32_t terrain_code(Terrain t);

struct GameConfig {
  int height = 13;  // extent of x
  int width = 15;   // extent of y
  int players = 4;
  int round_limit = 200;
  int moves_per_turn = 3;
  int block_percent = 60;  // share of the free cells that get a block
  int bonus_percent = 30;  // share of the blocks that hide a bonus
  std::uint64_t seed = 1;
};

// Empty when the configuration is playable, else what is wrong with it.
std::string config_error(const GameConfig& config);

enum class DeathCause : std::uint8_t { kNone, kBlast, kForfeit };

struct PlayerState {
  int cell = 0;
  bool alive = true;
  int power = kStartPower;
  int bomb_capacity = kStartBombs;
  int bombs_left = kStartBombs;
  int moves_per_turn = 3;
  int moves_left = 0;
  DeathCause death_cause = DeathCause::kNone;
  int killer = -1;      // owner of the bomb that killed it; itself for a suicide
  int death_round = 0;  // round at whose end (or during which) it left the game
  int bombs_dropped = 0;
  int blocks_destroyed = 0;  // by its bombs
  int bonuses_taken = 0;
  int turns_played = 0;
  int moves_walked = 0;
  int turn_moves = 0;  // moves walked in its latest turn
};

struct Bomb {
  int cell = 0;
  int owner = 0;
  int fuse = kBombFuse;  // rounds left; explodes at the end of the round it reads 1
  int power = kStartPower;
  bool exploding = false;
};

enum class EventKind : std::uint8_t {
  kMove,            // player walked to cell; value = steps, other = start cell
  kDrop,            // player dropped a bomb on cell; value = power
  kExplosion,       // player's bomb at cell exploded; value = power, other = 1 when set off by another
  kBonusTaken,      // player took the bonus at cell; value = its code
  kBlockDestroyed,  // player's bomb destroyed the block at cell; value = revealed code (CASE_VIDE: none)
  kBonusDestroyed,  // player's bomb destroyed the bonus at cell; value = its code
  kDeath,           // player died at cell; other = killer (the bomb's owner)
  kForfeit,         // player left the game (its seat could not go on)
};

struct Event {
  EventKind kind;
  int player;
  int cell;
  int value = 0;
  int other = -1;
};

// Shortest walking distances from one cell (breadth-first search), kept until
// the position changes. Neighbours are explored x-1, x+1, y-1, y+1, and each
// cell keeps the neighbour it was first reached from, which fixes the path
// that a move walks when several are equally short.
class PathField {
 public:
  int origin() const { return origin_; }
  int distance(int cell) const {
    return stamp_[static_cast<std::size_t>(cell)] == generation_ ? dist_[static_cast<std::size_t>(cell)] : -1;
  }
  int parent(int cell) const { return parent_[static_cast<std::size_t>(cell)]; }
  // Reached cells in order of distance, the origin first.
  std::span<const std::uint16_t> reached() const { return {order_.data(), static_cast<std::size_t>(reached_count_)}; }
  // False when the search stopped at a distance limit.
  bool complete() const { return complete_; }

 private:
  friend class Game;
  std::vector<std::uint16_t> dist_;
  std::vector<std::uint16_t> parent_;
  std::vector<std::uint32_t> stamp_;
  std::vector<std::uint16_t> order_;
  std::uint32_t generation_ = 0;
  int reached_count_ = 0;
  int origin_ = -1;
  std::uint64_t walk_version_ = ~0ULL;
  int limit_ = 0;
  bool complete_ = false;
};

// What a move does, from the distance to its cell (-1: unreachable) and
// the moves left: it is refused, succeeds without walking (the player's own
// cell), or walks. Only a walk changes the game.
enum class MoveOutcome : std::uint8_t { kRefused, kStays, kWalks };
MoveOutcome move_outcome(int distance, int moves_left);

class Game {
 public:
  static constexpr int kNoLimit = 1 << 30;

  explicit Game(const GameConfig& config);
  // Starts a new match: generates the board from the seed, places the players.
  void reset(const GameConfig& config);

  // What one player's turn reads and changes, as 32-bit words: the board as
  // the players see it (no hidden bonus), its bombs and fire, every player,
  // the round. A library seat's process plays the turn on a game made from
  // them, through the same code.
  void save_turn_state(std::vector<std::int32_t>& out) const;
  // Makes this game the one the words describe (events cleared, nothing
  // hidden under the blocks); false when they describe none.
  bool load_turn_state(std::span<const std::int32_t> words);

  const GameConfig& config() const { return config_; }
  int height() const { return config_.height; }
  int width() const { return config_.width; }
  int cell_count() const { return config_.height * config_.width; }
  int player_count() const { return config_.players; }
  int round() const { return round_; }
  int round_limit() const { return config_.round_limit; }

  int index(int x, int y) const { return x * config_.width + y; }
  int x_of(int cell) const { return cell / config_.width; }
  int y_of(int cell) const { return cell % config_.width; }
  bool on_board(int x, int y) const { return x >= 0 && y >= 0 && x < config_.height && y < config_.width; }

  Terrain terrain(int cell) const { return terrain_[at(cell)]; }
  Terrain hidden_bonus(int cell) const { return hidden_[at(cell)]; }
  bool fire(int cell) const { return fire_[at(cell)] != 0; }
  const Bomb* bomb_at(int cell) const {
    const std::uint16_t i = bomb_at_[at(cell)];
    return i == kNoBomb ? nullptr : &bombs_[i];
  }
  std::span<const Bomb> bombs() const { return bombs_; }
  const PlayerState& player(int p) const { return players_[at(p)]; }
  int alive_count() const { return alive_count_; }
  // Lowest index of a living player on the cell, or -1.
  int occupant(int cell) const;
  // What happened in the current round so far (cleared when a round begins).
  std::span<const Event> events() const { return events_; }

  // The code contenu_case answers (the public header's CASE_* names, or
  // the index of a player); CASE_MUR off the board.
  std::int32_t content_code(int x, int y) const;
  std::int32_t content_code(int cell) const;
  // Empty, bonus or fire, with no bomb: where a path may go.
  bool walkable(int cell) const { return walk_[at(cell)] != 0; }

  // Round flow: begin_round, then begin_turn and the actions of each living
  // player in index order, then end_round (bombs tick and explode).
  void begin_round();
  void begin_turn(int p);
  void end_round();
  bool over() const;
  // The only living player once the match is over, or -1 (draw or not over).
  int winner() const;

  // The actions and queries of one player, as the services define them.
  int distance(int p, int x, int y);
  bool move_to(int p, int x, int y);
  bool can_drop(int p) const;
  bool drop(int p);
  // Takes a player out of the game without a blast (its seat could not go on).
  void forfeit(int p);

  // Distances from player p's cell, searched at least up to `limit`.
  const PathField& paths(int p, int limit = kNoLimit);

  // Calls visit(cell) for every cell that a bomb of this power at `cell`
  // would sweep on the current board: the bomb's own cell, then up to
  // power / 2 - 1 cells along each axis direction, a ray stopping before a
  // wall and on a block or a bonus.
  template <class Visit>
  void for_each_blast_cell(int cell, int power, Visit&& visit) const {
    visit(cell);
    const int reach = power / 2;
    const int steps[4] = {-config_.width, config_.width, -1, 1};
    for (const int step : steps) {
      int c = cell;
      for (int i = 1; i < reach; ++i) {
        c += step;
        const Terrain t = terrain_[at(c)];
        if (t == Terrain::kWall) break;
        visit(c);
        if (t != Terrain::kEmpty) break;
      }
    }
  }

  // Setting up positions by hand (tests, puzzles). Border cells stay walls.
  void set_terrain(int x, int y, Terrain t, Terrain hidden = Terrain::kEmpty);
  void place_player(int p, int x, int y);
  void set_player_power(int p, int power);
  void set_player_bombs(int p, int capacity);
  void set_player_moves(int p, int moves_per_turn);
  void place_bomb(int x, int y, int owner, int fuse, int power);
  void set_fire(int x, int y);

 private:
  static constexpr std::uint16_t kNoBomb = 0xFFFF;
  static std::size_t at(int i) { return static_cast<std::size_t>(i); }

  void generate_board();
  void lay_out_walls();
  void clear_start_corners(std::vector<std::uint8_t>& keep_clear);
  void scatter_blocks(const std::vector<std::uint8_t>& keep_clear);
  // end_round, step by step.
  void burn_fuses();
  void sweep_blasts();
  void burn_swept_cells();
  void kill_swept_players();
  void remove_exploded_bombs();
  void update_walk(int cell);
  void compute_paths(int origin, int limit);
  void ensure_paths(int origin, int limit);
  void take_bonus(int p, int cell);
  void remove_player_from(int p, int cell);
  void add_player_to(int p, int cell);
  void add_bomb(int cell, int owner, int fuse, int power);
  void kill(int p, DeathCause cause, int killer);
  void push_event(EventKind kind, int player, int cell, int value = 0, int other = -1);

  GameConfig config_;
  int round_ = 0;
  int alive_count_ = 0;
  std::uint64_t walk_version_ = 0;  // bumped whenever walkability changes
  std::uint32_t sweep_stamp_ = 0;

  std::vector<Terrain> terrain_;
  std::vector<Terrain> hidden_;
  std::vector<std::uint8_t> fire_;
  std::vector<std::uint8_t> walk_;
  std::vector<std::uint8_t> occupants_;  // bit p set: living player p stands here
  std::vector<std::uint16_t> bomb_at_;
  std::vector<std::uint32_t> swept_;   // == sweep_stamp_: swept this round
  std::vector<std::int16_t> sweeper_;  // owner of the first bomb that swept it
  std::vector<Bomb> bombs_;            // in drop order
  std::vector<PlayerState> players_;
  std::vector<Event> events_;
  std::vector<std::uint16_t> fire_cells_;
  std::vector<std::uint16_t> swept_cells_;
  std::vector<std::uint16_t> blast_queue_;
  std::vector<std::uint16_t> path_buffer_;
  PathField field_;
};

}  // namespace arena

/*
 * Keeps the whole state of a grid bomb match and applies its rules: it builds the board from the
 * config seed, moves players along breadth-first paths, burns bomb fuses, chains blasts, and saves
 * or loads the state as flat integer words. Play runs in a fixed order: reset (also run by the
 * constructor), then begin_round each round and begin_turn for each player with move_to and drop,
 * then end_round. The walk_ table marks open cells, and every change to it bumps walk_version_.
 * The single shared PathField field_ is reused only while its origin and that version still match.
 * Generation and sweep stamps let searches and sweeps skip clearing their tables.
 */
#include "rules/game.h"

#include <algorithm>
#include <bit>
#include <stdexcept>

#include "rules/rng.h"

namespace arena {

// The final return only runs for a value outside the listed enumerators, such as one produced by a
// cast.
std::int32_t terrain_code(Terrain t) {
  switch (t) {
    case Terrain::kEmpty:
      return CASE_VIDE;
    case Terrain::kWall:
      return CASE_MUR;
    case Terrain::kBlock:
      return CASE_BLOC;
    case Terrain::kBonusBomb:
      return CASE_BONUS_BOMBE;
    case Terrain::kBonusPower:
      return CASE_BONUS_PUISSANCE;
    case Terrain::kBonusMove:
      return CASE_BONUS_DEPLACEMENT;
  }
  return CASE_VIDE;
}

// Returns the message for the first field out of range, in the order listed, or an empty string
// when every field fits; a config with both height and width wrong reports only the height.
std::string config_error(const GameConfig& c) {
  auto range = [](const char* what, long long v, long long lo, long long hi) -> std::string {
    if (v >= lo && v <= hi) return {};
    return std::string(what) + " must be between " + std::to_string(lo) + " and " + std::to_string(hi) + " (got " +
           std::to_string(v) + ")";
  };
  // Every message is built before the loop starts, and the first non-empty one wins.
  for (const std::string& e :
       {range("height", c.height, kMinSide, kMaxSide), range("width", c.width, kMinSide, kMaxSide),
        range("number of players", c.players, 1, kMaxPlayers), range("round limit", c.round_limit, 1, 1000000),
        range("moves per turn", c.moves_per_turn, 1, 50), range("block share", c.block_percent, 0, 100),
        range("bonus share", c.bonus_percent, 0, 100)}) {
    if (!e.empty()) return e;
  }
  return {};
}

Game::Game(const GameConfig& config) {
  // Reserved here rather than in reset, so a reset clears the events but keeps their capacity.
  events_.reserve(256);
  reset(config);
}

void Game::reset(const GameConfig& config) {
  const std::string error = config_error(config);
  // Throws before any state changes, so a rejected config leaves the game as it was.
  if (!error.empty()) throw std::invalid_argument(error);
  config_ = config;
  round_ = 0;
  const auto n = static_cast<std::size_t>(cell_count());
  terrain_.assign(n, Terrain::kEmpty);
  hidden_.assign(n, Terrain::kEmpty);
  fire_.assign(n, 0);
  walk_.assign(n, 0);
  occupants_.assign(n, 0);
  bomb_at_.assign(n, kNoBomb);
  swept_.assign(n, 0);
  sweeper_.assign(n, -1);
  sweep_stamp_ = 0;
  bombs_.clear();
  // There is at most one bomb per cell, each cell enters the fire and swept lists once, and each
  // bomb enters the blast queue once, so reserving n means none of these pushes reallocates.
  bombs_.reserve(n);
  fire_cells_.clear();
  fire_cells_.reserve(n);
  swept_cells_.clear();
  swept_cells_.reserve(n);
  blast_queue_.clear();
  blast_queue_.reserve(n);
  path_buffer_.assign(n, 0);
  events_.clear();
  field_.dist_.assign(n, 0);
  field_.parent_.assign(n, 0);
  field_.stamp_.assign(n, 0);
  field_.order_.assign(n, 0);
  field_.generation_ = 0;
  field_.origin_ = -1;
  // Together with origin_ = -1, this stops any path field from before the reset from being reused.
  ++walk_version_;

  generate_board();

  // Players are placed after the board, whose corners clear_start_corners has already freed.
  players_.assign(static_cast<std::size_t>(config_.players), PlayerState{});
  alive_count_ = config_.players;
  const int last_x = config_.height - 2;
  const int last_y = config_.width - 2;
  // x counts rows and y columns: player 0 starts top-left and player 1 in the opposite corner.
  const int starts[kMaxPlayers][2] = {{1, 1}, {last_x, last_y}, {1, last_y}, {last_x, 1}};
  for (int p = 0; p < config_.players; ++p) {
    PlayerState& s = players_[at(p)];
    s.moves_per_turn = config_.moves_per_turn;
    s.cell = index(starts[p][0], starts[p][1]);
    // Occupancy is one bit per player, bit p for player p, so several players can share a cell.
    occupants_[at(s.cell)] = static_cast<std::uint8_t>(occupants_[at(s.cell)] | (1u << p));
  }
}

// ---- turn state ------------------------------------------------------------

// Inline: a turn state's load sets every cell.
inline void Game::update_walk(int cell) {
  const Terrain t = terrain_[at(cell)];
  // Empty and bonus cells are open unless a bomb sits on them; fire does not close a cell.
  const bool open = (t == Terrain::kEmpty || is_bonus(t)) && bomb_at_[at(cell)] == kNoBomb;
  walk_[at(cell)] = open ? 1 : 0;
}

namespace {

// Word offsets in the header of a snapshot, which is followed by one word per cell, five per bomb
// and sixteen per player.
enum TurnStateHeader : std::size_t {
  kHeight,
  kWidth,
  kPlayers,
  kRoundLimit,
  kMovesPerTurn,
  kSeed,
  kRound,
  kAliveCount,
  kBombCount,
  kHeaderWords
};
constexpr std::size_t kBombWords = 5;
constexpr std::size_t kPlayerWords = 16;
// The largest valid enumerators, used by load_turn_state to reject out-of-range values.
constexpr int kLastTerrain = static_cast<int>(Terrain::kBonusMove);
constexpr int kLastDeathCause = static_cast<int>(DeathCause::kForfeit);

}  // namespace

// One word per cell: terrain, fire and occupants in its three low bytes.
void Game::save_turn_state(std::vector<std::int32_t>& out) const {
  const auto n = static_cast<std::size_t>(cell_count());
  // Appends after what out already holds. For example, a 9×9 board with 2 bombs and 2 players adds
  // 9 + 81 + 10 + 32 = 132 words.
  const std::size_t begin = out.size();
  out.resize(begin + kHeaderWords + n + bombs_.size() * kBombWords + players_.size() * kPlayerWords);
  std::int32_t* w = out.data() + begin;
  w[kHeight] = config_.height;
  w[kWidth] = config_.width;
  w[kPlayers] = config_.players;
  w[kRoundLimit] = config_.round_limit;
  w[kMovesPerTurn] = config_.moves_per_turn;
  w[kSeed] = 0;  // only the board's generation reads it
  w[kRound] = round_;
  w[kAliveCount] = alive_count_;
  w[kBombCount] = static_cast<std::int32_t>(bombs_.size());
  w += kHeaderWords;
  // Hidden bonuses and bomb_at_ are not saved; loading rebuilds bomb_at_ from the bomb list, and
  // every loaded block hides nothing.
  for (std::size_t c = 0; c < n; ++c) {
    *w++ = static_cast<std::int32_t>(terrain_[c]) | (static_cast<std::int32_t>(fire_[c]) << 8) |
           (static_cast<std::int32_t>(occupants_[c]) << 16);
  }
  for (const Bomb& b : bombs_) {
    *w++ = b.cell;
    *w++ = b.owner;
    *w++ = b.fuse;
    *w++ = b.power;
    *w++ = b.exploding ? 1 : 0;
  }
  for (const PlayerState& s : players_) {
    // These sixteen values must stay in the member order of PlayerState, because load_turn_state
    // rebuilds the state by aggregate initialisation in this order.
    for (const std::int32_t v :
         {s.cell, s.alive ? 1 : 0, s.power, s.bomb_capacity, s.bombs_left, s.moves_per_turn, s.moves_left,
          static_cast<std::int32_t>(s.death_cause), s.killer, s.death_round, s.bombs_dropped, s.blocks_destroyed,
          s.bonuses_taken, s.turns_played, s.moves_walked, s.turn_moves}) {
      *w++ = v;
    }
  }
}

bool Game::load_turn_state(std::span<const std::int32_t> words) {
  if (words.size() < kHeaderWords) return false;
  // Fields the snapshot does not carry, such as the seed and the block and bonus shares, are kept
  // from the current config; the seed word is ignored.
  GameConfig config = config_;
  config.height = words[kHeight];
  config.width = words[kWidth];
  config.players = words[kPlayers];
  config.round_limit = words[kRoundLimit];
  config.moves_per_turn = words[kMovesPerTurn];
  const bool same_config = config.height == config_.height && config.width == config_.width &&
                           config.players == config_.players && config.round_limit == config_.round_limit &&
                           config.moves_per_turn == config_.moves_per_turn;
  // A config equal to the current one already passed config_error at reset, so only a changed one
  // is checked again.
  if ((!same_config && !config_error(config).empty()) || words[kBombCount] < 0) return false;
  const auto n = static_cast<std::size_t>(config.height) * static_cast<std::size_t>(config.width);
  const auto bomb_count = static_cast<std::size_t>(words[kBombCount]);
  // This limit of one bomb per cell bounds the count before it is multiplied in the size check.
  if (bomb_count > n) return false;
  const auto players = static_cast<std::size_t>(config.players);
  // The size must match exactly, which also guarantees that every read below stays inside words.
  if (words.size() != kHeaderWords + n + bomb_count * kBombWords + players * kPlayerWords) return false;

  // A new size needs a reset to resize every table; the board and players it builds are all
  // overwritten below.
  if (config.height != config_.height || config.width != config_.width) {
    config_ = config;
    reset(config);  // sizes every table for the new board
  }
  // The player count or round limit can change without a reset; players_ is resized below.
  config_ = config;
  round_ = words[kRound];
  alive_count_ = words[kAliveCount];
  const std::int32_t* at_word = words.data() + kHeaderWords;
  for (std::size_t c = 0; c < n; ++c) {
    const std::int32_t w = *at_word++;
    const int terrain = w & 0xFF;
    // Checking the top byte also rejects negative words, since shifting them right leaves a
    // non-zero result.
    if (terrain > kLastTerrain || (w >> 24) != 0) return false;
    terrain_[c] = static_cast<Terrain>(terrain);
    hidden_[c] = Terrain::kEmpty;
    fire_[c] = static_cast<std::uint8_t>((w >> 8) & 0xFF);
    occupants_[c] = static_cast<std::uint8_t>((w >> 16) & 0xFF);
    bomb_at_[c] = kNoBomb;
  }
  bombs_.clear();
  for (std::size_t i = 0; i < bomb_count; ++i, at_word += kBombWords) {
    const Bomb b{at_word[0], at_word[1], at_word[2], at_word[3], at_word[4] != 0};
    // A cell off the board or a second bomb on the same cell rejects the load.
    if (b.cell < 0 || static_cast<std::size_t>(b.cell) >= n || bomb_at_[at(b.cell)] != kNoBomb) return false;
    bomb_at_[at(b.cell)] = static_cast<std::uint16_t>(bombs_.size());
    bombs_.push_back(b);
  }
  players_.resize(players);
  for (PlayerState& s : players_) {
    const std::int32_t* w = at_word;
    at_word += kPlayerWords;
    // Only the cell and death cause are range-checked; every other player field is taken as given.
    if (w[0] < 0 || static_cast<std::size_t>(w[0]) >= n || w[7] < 0 || w[7] > kLastDeathCause) return false;
    s = PlayerState{w[0], w[1] != 0, w[2],  w[3],  w[4],  w[5],  w[6],  static_cast<DeathCause>(w[7]),
                    w[8], w[9],      w[10], w[11], w[12], w[13], w[14], w[15]};
  }
  fire_cells_.clear();
  // This runs after the bombs load, so update_walk closes the bombed cells.
  for (std::size_t c = 0; c < n; ++c) {
    if (fire_[c] != 0) fire_cells_.push_back(static_cast<std::uint16_t>(c));
    update_walk(static_cast<int>(c));
  }
  events_.clear();
  // Loaded cells may differ from the cached paths, so the version bump and origin reset force a
  // new search.
  ++walk_version_;
  field_.origin_ = -1;
  return true;
}

void Game::generate_board() {
  // walk_ is free to borrow because the loop at the end recomputes every cell of it.
  std::vector<std::uint8_t>& keep_clear = walk_;  // borrowed as scratch, rebuilt below
  std::fill(keep_clear.begin(), keep_clear.end(), 0);
  lay_out_walls();
  clear_start_corners(keep_clear);
  scatter_blocks(keep_clear);
  for (int c = 0; c < cell_count(); ++c) update_walk(c);
}

void Game::lay_out_walls() {
  const int h = config_.height;
  const int w = config_.width;
  for (int x = 0; x < h; ++x) {
    for (int y = 0; y < w; ++y) {
      // Border cells and cells with two even coordinates become walls; on a 7×7 board the pillars
      // are (2,2), (2,4), (4,2) and (4,4).
      const bool border = x == 0 || y == 0 || x == h - 1 || y == w - 1;
      const bool pillar = x % 2 == 0 && y % 2 == 0;
      terrain_[at(index(x, y))] = border || pillar ? Terrain::kWall : Terrain::kEmpty;
    }
  }
}

// The four inner corners and their two inward neighbours stay free (even a
// pillar of an even-sized board gives way), whatever the number of players.
void Game::clear_start_corners(std::vector<std::uint8_t>& keep_clear) {
  const int h = config_.height;
  const int w = config_.width;
  for (const int sx : {1, h - 2}) {
    for (const int sy : {1, w - 2}) {
      // dx and dy point inward. On a board 8 wide, w - 2 is 6, so the corner's neighbour (2,6) is
      // a pillar that gets cleared.
      const int dx = sx == 1 ? 1 : -1;
      const int dy = sy == 1 ? 1 : -1;
      for (const int c : {index(sx, sy), index(sx + dx, sy), index(sx, sy + dy)}) {
        terrain_[at(c)] = Terrain::kEmpty;
        keep_clear[at(c)] = 1;
      }
    }
  }
}

// Blocks on the free cells the start corners leave, some hiding a bonus.
void Game::scatter_blocks(const std::vector<std::uint8_t>& keep_clear) {
  // Boards depend only on the config, so equal seeds and shares give equal boards.
  Rng rng(derive_seed(config_.seed, 0));
  constexpr Terrain kinds[3] = {Terrain::kBonusBomb, Terrain::kBonusPower, Terrain::kBonusMove};
  for (int c = 0; c < cell_count(); ++c) {
    if (terrain_[at(c)] != Terrain::kEmpty || keep_clear[at(c)] != 0) continue;
    // Each free cell draws once for a block, then once for a bonus, then once for its kind.
    // Changing this draw order changes every board for a given seed.
    if (!rng.percent(config_.block_percent)) continue;
    terrain_[at(c)] = Terrain::kBlock;
    if (rng.percent(config_.bonus_percent)) hidden_[at(c)] = kinds[rng.below(3)];
  }
}

int Game::occupant(int cell) const {
  const unsigned mask = occupants_[at(cell)];
  // Returns the lowest-numbered player on the cell, or -1 when it is empty.
  return mask == 0 ? -1 : std::countr_zero(mask);
}

std::int32_t Game::content_code(int x, int y) const {
  // A cell off the board reads as a wall.
  if (!on_board(x, y)) return CASE_MUR;
  return content_code(index(x, y));
}

std::int32_t Game::content_code(int cell) const {
  const unsigned mask = occupants_[at(cell)];
  const bool bomb = bomb_at_[at(cell)] != kNoBomb;
  // Precedence is player, then bomb, then fire, then terrain; a player on a bomb gets its own
  // code.
  if (mask != 0) return bomb ? CASE_BOMBE_JOUEUR : std::countr_zero(mask);
  if (bomb) return CASE_BOMBE;
  if (fire_[at(cell)] != 0) return CASE_FEU;
  return terrain_code(terrain_[at(cell)]);
}

void Game::begin_round() {
  if (over()) throw std::logic_error("begin_round: the match is over");
  ++round_;
  // Events therefore hold only the current round's events.
  events_.clear();
}

void Game::begin_turn(int p) {
  PlayerState& s = players_[at(p)];
  // moves_per_turn already includes any move bonuses taken in earlier turns.
  s.moves_left = s.moves_per_turn;
  s.turn_moves = 0;
  ++s.turns_played;
}

bool Game::over() const {
  if (round_ >= config_.round_limit) return true;
  if (alive_count_ == 0) return true;
  // A one-player match ends only when that player dies or the round limit is reached.
  return config_.players >= 2 && alive_count_ <= 1;
}

int Game::winner() const {
  // A draw, where nobody is alive when the match ends, also gives -1.
  if (!over() || alive_count_ != 1) return -1;
  for (int p = 0; p < config_.players; ++p) {
    if (players_[at(p)].alive) return p;
  }
  return -1;
}

void Game::push_event(EventKind kind, int player, int cell, int value, int other) {
  events_.push_back(Event{kind, player, cell, value, other});
}

// ---- paths ---------------------------------------------------------------

void Game::compute_paths(int origin, int limit) {
  // Breadth-first search from origin over open cells. order_ lists the reached cells by
  // non-decreasing distance, which lets callers stop at the first cell beyond their moves.
  PathField& f = field_;
  // On wrap-around every stamp is cleared, so no stamp left from an earlier generation can pass as
  // current.
  if (++f.generation_ == 0) {  // stamps wrapped: forget them all once
    std::fill(f.stamp_.begin(), f.stamp_.end(), 0);
    f.generation_ = 1;
  }
  f.origin_ = origin;
  f.walk_version_ = walk_version_;
  f.limit_ = limit;
  f.complete_ = true;
  // There is no bounds check on neighbours; the search relies on the wall border.
  const int steps[4] = {-config_.width, config_.width, -1, 1};
  std::uint16_t* order = f.order_.data();
  int head = 0;
  int tail = 0;
  order[tail++] = static_cast<std::uint16_t>(origin);
  // The origin is entered even when it is not open, for example when the player stands on a bomb.
  f.stamp_[at(origin)] = f.generation_;
  f.dist_[at(origin)] = 0;
  f.parent_[at(origin)] = static_cast<std::uint16_t>(origin);
  while (head < tail) {
    const int c = order[head++];
    const int d = f.dist_[at(c)];
    // Cells at the limit are not expanded. complete_ is set to false, so a cell not reached may
    // still be reachable further on.
    if (d >= limit) {
      f.complete_ = false;
      continue;
    }
    for (const int step : steps) {
      const int n = c + step;
      if (f.stamp_[at(n)] == f.generation_ || walk_[at(n)] == 0) continue;
      f.stamp_[at(n)] = f.generation_;
      f.dist_[at(n)] = static_cast<std::uint16_t>(d + 1);
      f.parent_[at(n)] = static_cast<std::uint16_t>(c);
      order[tail++] = static_cast<std::uint16_t>(n);
    }
  }
  f.reached_count_ = tail;
}

void Game::ensure_paths(int origin, int limit) {
  const PathField& f = field_;
  const bool current = f.origin_ == origin && f.walk_version_ == walk_version_;
  // For example, a field searched to limit 3 serves a request for 2, but a request for 5 searches
  // again unless nothing was cut off.
  if (current && (f.complete_ || f.limit_ >= limit)) return;
  compute_paths(origin, limit);
}

const PathField& Game::paths(int p, int limit) {
  ensure_paths(players_[at(p)].cell, limit);
  return field_;
}

int Game::distance(int p, int x, int y) {
  const PlayerState& s = players_[at(p)];
  if (!s.alive || !on_board(x, y)) return -1;
  const int target = index(x, y);
  if (target == s.cell) return 0;
  // The cached field answers when it reached the target or when nothing was cut off; otherwise the
  // search runs again without a limit.
  if (field_.origin_ == s.cell && field_.walk_version_ == walk_version_) {
    const int d = field_.distance(target);
    if (d >= 0 || field_.complete_) return d;
  }
  compute_paths(s.cell, kNoLimit);
  return field_.distance(target);
}

MoveOutcome move_outcome(int distance, int moves_left) {
  // For example, a distance of 3 with 2 moves left is refused, and so is an unreachable cell (-1).
  if (distance < 0 || distance > moves_left) return MoveOutcome::kRefused;
  return distance == 0 ? MoveOutcome::kStays : MoveOutcome::kWalks;
}

bool Game::move_to(int p, int x, int y) {
  PlayerState& s = players_[at(p)];
  // The search need not go past the moves left: up to there it reaches the
  // same cells by the same paths as a whole one, and a cell beyond is
  // refused either way.
  int d = -1;
  if (s.alive && on_board(x, y)) {
    const int cell = index(x, y);
    if (cell == s.cell) {
      d = 0;
    } else {
      ensure_paths(s.cell, s.moves_left);
      d = field_.distance(cell);
    }
  }
  const MoveOutcome outcome = move_outcome(d, s.moves_left);
  // Returns true when the player stays put, false when the move is refused.
  if (outcome != MoveOutcome::kWalks) return outcome == MoveOutcome::kStays;
  const int start = s.cell;
  const int target = index(x, y);
  // Walk the path from the start: collect it backwards from the target.
  int n = 0;
  // Following the parent chain from the target back to the start gives the path in reverse,
  // without the start cell.
  for (int c = target; c != start; c = field_.parent(c)) path_buffer_[at(n++)] = static_cast<std::uint16_t>(c);
  remove_player_from(p, start);
  for (int i = n - 1; i >= 0; --i) {
    const int c = path_buffer_[at(i)];
    // Bonuses are taken in walking order. Taking one leaves its cell open, so the parents stay
    // valid.
    if (is_bonus(terrain_[at(c)])) take_bonus(p, c);
  }
  s.cell = target;
  add_player_to(p, target);
  s.moves_left -= d;
  s.moves_walked += d;
  s.turn_moves += d;
  push_event(EventKind::kMove, p, target, d, start);
  return true;
}

void Game::take_bonus(int p, int cell) {
  PlayerState& s = players_[at(p)];
  const Terrain t = terrain_[at(cell)];
  switch (t) {
    case Terrain::kBonusBomb:
      ++s.bomb_capacity;
      ++s.bombs_left;
      break;
    case Terrain::kBonusPower:
      s.power += kPowerBonusStep;
      break;
    case Terrain::kBonusMove:
      ++s.moves_per_turn;
      break;  // from the next turn on
    default:
      return;
  }
  ++s.bonuses_taken;
  terrain_[at(cell)] = Terrain::kEmpty;  // still walkable: paths stay valid
  push_event(EventKind::kBonusTaken, p, cell, terrain_code(t));
}

void Game::remove_player_from(int p, int cell) {
  occupants_[at(cell)] = static_cast<std::uint8_t>(occupants_[at(cell)] & ~(1u << p));
}

void Game::add_player_to(int p, int cell) {
  occupants_[at(cell)] = static_cast<std::uint8_t>(occupants_[at(cell)] | (1u << p));
}

// ---- bombs -----------------------------------------------------------------

bool Game::can_drop(int p) const {
  // Only one bomb may sit on a cell.
  const PlayerState& s = players_[at(p)];
  return s.alive && s.bombs_left > 0 && bomb_at_[at(s.cell)] == kNoBomb;
}

bool Game::drop(int p) {
  if (!can_drop(p)) return false;
  PlayerState& s = players_[at(p)];
  add_bomb(s.cell, p, kBombFuse, s.power);
  --s.bombs_left;
  ++s.bombs_dropped;
  push_event(EventKind::kDrop, p, s.cell, s.power);
  return true;
}

void Game::add_bomb(int cell, int owner, int fuse, int power) {
  bomb_at_[at(cell)] = static_cast<std::uint16_t>(bombs_.size());
  bombs_.push_back(Bomb{cell, owner, fuse, power, false});
  // The bombed cell closes and the version bump invalidates cached paths; a later search can still
  // start from that cell.
  update_walk(cell);
  ++walk_version_;
}

void Game::kill(int p, DeathCause cause, int killer) {
  PlayerState& s = players_[at(p)];
  // The guard makes the function idempotent, so alive_count_ drops only once per player.
  if (!s.alive) return;
  s.alive = false;
  s.death_cause = cause;
  s.killer = killer;
  s.death_round = round_;
  s.moves_left = 0;
  remove_player_from(p, s.cell);
  --alive_count_;
}

void Game::forfeit(int p) {
  if (!players_[at(p)].alive) return;
  kill(p, DeathCause::kForfeit, -1);
  push_event(EventKind::kForfeit, p, players_[at(p)].cell);
}

void Game::end_round() {
  // Fire lasts only until the next end_round, where it is cleared before any new fire is set.
  for (const std::uint16_t c : fire_cells_) fire_[c] = 0;
  fire_cells_.clear();
  if (bombs_.empty()) return;

  // Same wrap-around handling as the path stamps.
  if (++sweep_stamp_ == 0) {
    std::fill(swept_.begin(), swept_.end(), 0);
    sweep_stamp_ = 1;
  }
  swept_cells_.clear();
  blast_queue_.clear();
  burn_fuses();
  // When no fuse ran out, nothing on the board changes.
  if (blast_queue_.empty()) return;

  sweep_blasts();
  burn_swept_cells();
  kill_swept_players();
  remove_exploded_bombs();
  for (const std::uint16_t c : swept_cells_) update_walk(c);
  ++walk_version_;
}

// Every bomb's fuse burns down by one; those that reach zero go on the blast queue.
void Game::burn_fuses() {
  for (std::size_t i = 0; i < bombs_.size(); ++i) {
    Bomb& b = bombs_[i];
    // A fuse of zero or below triggers the bomb.
    if (--b.fuse <= 0) {
      b.exploding = true;
      blast_queue_.push_back(static_cast<std::uint16_t>(i));
    }
  }
}

void Game::sweep_blasts() {
  // Every blast is traced on the board as it stood before this round's
  // explosions: a block destroyed by one blast still stops another.
  const std::size_t primary = blast_queue_.size();
  // The queue grows while it is read, so an index is used; bombs set off by a blast come after the
  // primary ones and are flagged 1 in their event.
  for (std::size_t q = 0; q < blast_queue_.size(); ++q) {
    const Bomb& b = bombs_[blast_queue_[q]];
    push_event(EventKind::kExplosion, b.owner, b.cell, b.power, q >= primary ? 1 : 0);
    const int owner = b.owner;
    for_each_blast_cell(b.cell, b.power, [&](int c) {
      // The first blast to reach a cell claims it, and sweeper_ keeps that owner as the cell's
      // destroyer or killer.
      if (swept_[at(c)] != sweep_stamp_) {
        swept_[at(c)] = sweep_stamp_;
        sweeper_[at(c)] = static_cast<std::int16_t>(owner);
        swept_cells_.push_back(static_cast<std::uint16_t>(c));
      }
      const std::uint16_t other = bomb_at_[at(c)];
      // The exploding flag lets a chained bomb join the queue only once, whatever its fuse.
      if (other != kNoBomb && !bombs_[other].exploding) {
        bombs_[other].exploding = true;
        blast_queue_.push_back(other);
      }
    });
  }
}

// Swept blocks give way to what they hid, swept bonuses burn, and fire shows
// on every swept cell but a revealed bonus.
void Game::burn_swept_cells() {
  for (const std::uint16_t c : swept_cells_) {
    const int owner = sweeper_[c];
    const Terrain t = terrain_[c];
    if (t == Terrain::kBlock) {
      const Terrain revealed = hidden_[c];
      terrain_[c] = revealed;
      hidden_[c] = Terrain::kEmpty;
      // The block is credited to the first bomb owner whose blast reached it.
      ++players_[at(owner)].blocks_destroyed;
      push_event(EventKind::kBlockDestroyed, owner, c, terrain_code(revealed));
      if (revealed != Terrain::kEmpty) continue;  // a revealed bonus shows instead of fire
    } else if (is_bonus(t)) {
      terrain_[c] = Terrain::kEmpty;
      push_event(EventKind::kBonusDestroyed, owner, c, terrain_code(t));
    }
    fire_[c] = 1;
    fire_cells_.push_back(c);
  }
}

void Game::kill_swept_players() {
  for (int p = 0; p < config_.players; ++p) {
    const PlayerState& s = players_[at(p)];
    // A player standing on any swept cell dies, even one swept by their own bomb.
    if (!s.alive || swept_[at(s.cell)] != sweep_stamp_) continue;
    const int killer = sweeper_[at(s.cell)];
    kill(p, DeathCause::kBlast, killer);
    push_event(EventKind::kDeath, p, s.cell, 0, killer);
  }
}

// Drop the exploded bombs, keeping the others in drop order.
void Game::remove_exploded_bombs() {
  std::size_t kept = 0;
  for (std::size_t i = 0; i < bombs_.size(); ++i) {
    const Bomb b = bombs_[i];
    if (b.exploding) {
      bomb_at_[at(b.cell)] = kNoBomb;
      // Each exploded bomb returns one bomb to its owner.
      ++players_[at(b.owner)].bombs_left;
      continue;
    }
    // The compaction is stable, and bomb_at_ is reindexed to the bombs' new positions.
    bomb_at_[at(b.cell)] = static_cast<std::uint16_t>(kept);
    bombs_[kept++] = b;
  }
  bombs_.resize(kept);
}

// ---- set-up ------------------------------------------------------------------

void Game::set_terrain(int x, int y, Terrain t, Terrain hidden) {
  // Only inner cells may be set, so the wall border stays whole.
  if (!on_board(x, y) || x == 0 || y == 0 || x == height() - 1 || y == width() - 1) {
    throw std::invalid_argument("set_terrain: not an inner cell");
  }
  const int c = index(x, y);
  terrain_[at(c)] = t;
  // A hidden bonus is kept only under a block.
  hidden_[at(c)] = t == Terrain::kBlock ? hidden : Terrain::kEmpty;
  update_walk(c);
  ++walk_version_;
}

void Game::place_player(int p, int x, int y) {
  PlayerState& s = players_[at(p)];
  // A dead player's cell changes without touching occupancy.
  if (s.alive) remove_player_from(p, s.cell);
  s.cell = index(x, y);
  if (s.alive) add_player_to(p, s.cell);
}

void Game::set_player_power(int p, int power) { players_[at(p)].power = power; }

void Game::set_player_bombs(int p, int capacity) {
  PlayerState& s = players_[at(p)];
  // bombs_left shifts by the change in capacity: raising capacity from 1 to 3 with one bomb out
  // turns 0 left into 2.
  s.bombs_left += capacity - s.bomb_capacity;
  s.bomb_capacity = capacity;
}

void Game::set_player_moves(int p, int moves_per_turn) {
  players_[at(p)].moves_per_turn = moves_per_turn;
  players_[at(p)].moves_left = moves_per_turn;
}

void Game::place_bomb(int x, int y, int owner, int fuse, int power) {
  const int c = index(x, y);
  if (bomb_at_[at(c)] != kNoBomb || !(terrain_[at(c)] == Terrain::kEmpty)) {
    throw std::invalid_argument("place_bomb: the cell must be empty and free of bombs");
  }
  add_bomb(c, owner, fuse, power);
}

void Game::set_fire(int x, int y) {
  const int c = index(x, y);
  // The guard keeps a cell from entering fire_cells_ twice.
  if (fire_[at(c)] == 0) {
    fire_[at(c)] = 1;
    fire_cells_.push_back(static_cast<std::uint16_t>(c));
  }
}

}  // namespace arena

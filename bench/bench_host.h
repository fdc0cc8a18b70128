// An in-process game host for the speed measurements: a square board whose
// every answer costs a few instructions (an array read or a constant), so
// that what is measured is the player, not the host.
//
// The board: a bomb on one cell in eight (delay 2, power 6), walls on the
// cells whose x and y are both odd, a scatter of bonuses, empty cells
// elsewhere, and four players near the corners. The own player (index 0)
// stands inside a bomb's blast, so both escapes draw their candidates.
// Moves and drops change nothing: every turn asks the same questions and
// gets the same answers.
//
// A host table holds plain functions, so the host is one global instance.
#pragma once

#include <cstdint>
#include <vector>

#include "ia/host_api.h"

namespace ia_bench {

inline constexpr std::int32_t kBombDelay = 2;
inline constexpr std::int32_t kBombPower = 6;
inline constexpr std::int32_t kMovesPerTurn = 3;
inline constexpr std::int32_t kPlayerCount = 4;

struct BenchPlayer {
  std::int32_t x;
  std::int32_t y;
};

struct BenchBoard {
  std::int32_t side = 0;            // HAUTEUR = LARGEUR = side
  std::vector<std::int32_t> codes;  // indexed x + y * side (the refresh's scan order)
  BenchPlayer players[kPlayerCount]{};
};

// Lays out the board of the given side (a multiple of 8, at least 16) and
// makes it the one the host answers from.
void set_up_board(std::int32_t side);
const BenchBoard& board();

// The host's table: every slot filled, the unused ones with a function
// that answers 0.
ia_service* host_table();

// A board and host for comparing two builds of the player rather than for
// timing: every content code of interest, cells that change between
// refreshes, delays that give negative and many-digit levels, and powers,
// distances and counts of moves that change at every query.
void set_up_mixed_board(std::int32_t side);
ia_service* mixed_host_table();

// Observes every call made through recording_table() before it is
// answered: the slot and up to two arguments.
class CallObserver {
 public:
  virtual void on_call(ia_slot slot, int arity, std::int32_t a, std::int32_t b) = 0;

 protected:
  ~CallObserver() = default;
};

// Answers like `answers` (host_table() or mixed_host_table()), each call
// first reported to `observer`.
ia_service* recording_table(CallObserver* observer, ia_service* answers);

// Which arity each slot is called with (0, 1 or 2); -1 for unused slots.
int slot_arity(int slot);

// The player's generator, replaced by a cheap deterministic one that each
// measured call restarts, so that every call draws the same cells and the
// floor's recorded calls stay those of every run.
void install_deterministic_random();
void restart_random();

}  // namespace ia_bench

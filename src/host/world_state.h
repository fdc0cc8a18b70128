// The world state: the exported globals (declared in the public header),
// plus what the library needs to use them safely: which arrays it really
// allocated, and the accessors that every routine goes through.
#pragma once

#include <cstdint>
#include <limits>

#include "ia/host_api.h"

namespace ia {

inline constexpr std::int32_t kNewPlayerPower = 6;

// A host may report any extents. Past these caps (more cells than
// kMaxCells, or either extent past it) init_ia builds no world, so a hostile
// board fails cleanly instead of exhausting the host's memory or time.
inline constexpr std::int64_t kMaxCells = std::int64_t{1} << 24;  // 128 MiB of mirror
inline constexpr std::int64_t kMaxPlayers = std::int64_t{1} << 16;

// Reads the sizes from the host and builds a fresh world, releasing the old
// one. On a size past the caps or a failed allocation the world is left
// empty (sizes 0, arrays null) and not ready.
void build_world();

// True once build_world succeeded.
bool world_ready();

// True when the host table is bound and the world built: the condition for
// any routine that talks to the host.
bool ready_to_play();

inline bool on_board(std::int64_t x, std::int64_t y) { return x >= 0 && y >= 0 && x < HAUTEUR && y < LARGEUR; }

inline Case& cell(std::int64_t x, std::int64_t y) {
  return map[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)];
}

// The own record, or null when ID names no allocated player.
Joueur* own_player();

// The own record when its position lies on the board, else null: the
// moves cannot centre a window or read their own cell otherwise.
Joueur* own_player_on_board();

// Clamps a wide intermediate result into a 32-bit field.
inline std::int32_t saturate(std::int64_t value) {
  constexpr std::int64_t lo = std::numeric_limits<std::int32_t>::min();
  constexpr std::int64_t hi = std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(value < lo ? lo : value > hi ? hi : value);
}

}  // namespace ia

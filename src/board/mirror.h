// The board mirror as the board routines walk it: the column array and the
// extents, read from the world state once per pass. The globals are
// exported, so every read of one goes through an indirection, and the
// compiler must read it again after each host call.
#pragma once

#include <cstdint>

#include "host/world_state.h"

namespace ia {

struct Mirror {
  Case* const* columns;       // map: one column per y
  std::int32_t height;        // HAUTEUR, the extent of x (cells per column)
  std::int32_t width;         // LARGEUR, the extent of y (columns)
  std::int32_t player_count;  // NB_JOUEURS, the bound of the player codes

  static Mirror current() { return {map, HAUTEUR, LARGEUR, NB_JOUEURS}; }

  Case& at(std::int64_t x, std::int64_t y) const {
    return columns[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)];
  }
};

}  // namespace ia

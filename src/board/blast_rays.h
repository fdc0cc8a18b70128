// The blast cross: four rays from a bomb's cell along the two axes, in the
// fixed order Y-, Y+, X-, X+. The board refresh and the attack planner walk
// them by the same rules; only how long a ray is and what a step does differ.
#pragma once

#include <cstdint>

#include "host/content_codes.h"
#include "host/world_state.h"

namespace ia {

struct BlastRay {
  const char* label;  // the planner's trace line for each step
  int dx;
  int dy;
};

inline constexpr BlastRay kBlastRays[4] = {
    {"Y-", 0, -1},
    {"Y+", 0, +1},
    {"X-", -1, 0},
    {"X+", +1, 0},
};

// A power covers power / 2 cells per ray, the bomb's own cell included
// (the division truncates toward zero).
constexpr std::int32_t blast_half_length(std::int32_t power) { return power / 2; }

// Walks one ray from (x, y). Step i starts by asking `covers(i)` whether the
// ray is that long; a step that is covered and on the board is handed to
// `visit`, and the ray ends after a blast obstacle. Coordinates are computed
// wide so that no step can overflow.
template <class Covers, class Visit>
void walk_ray(std::int64_t x, std::int64_t y, const BlastRay& ray, Covers&& covers, Visit&& visit) {
  for (std::int64_t i = 0;; ++i) {
    if (!covers(i)) return;
    const std::int64_t tx = x + ray.dx * i;
    const std::int64_t ty = y + ray.dy * i;
    if (!on_board(tx, ty)) return;
    visit(tx, ty);
    if (codes::is_blast_obstacle(cell(tx, ty).contenu, NB_JOUEURS)) return;
  }
}

}  // namespace ia

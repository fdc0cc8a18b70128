// The blast cross: four rays from a bomb's cell along the two axes, in the
// fixed order Y-, Y+, X-, X+. The board refresh and the attack planner walk
// them by the same rules; only how long a ray is and what a step does differ.
#pragma once

#include <cstdint>

#include "board/mirror.h"
#include "host/content_codes.h"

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

// Walks one ray from (x, y), which lies on the board. Step i starts by asking
// `covers(i)` whether the ray is that long; a step that is covered and on
// the board is handed to `visit`, and the ray ends after a blast obstacle.
// Steps are counted wide so that no step can overflow.
template <class Covers, class Visit>
void walk_ray(const Mirror& mirror, std::int32_t x, std::int32_t y, const BlastRay& ray, Covers&& covers,
              Visit&& visit) {
  // The last step that stays on the board; the edge ends the ray after it.
  const std::int64_t last_on_board = ray.dx < 0   ? std::int64_t{x}
                                     : ray.dx > 0 ? std::int64_t{mirror.height} - 1 - x
                                     : ray.dy < 0 ? std::int64_t{y}
                                                  : std::int64_t{mirror.width} - 1 - y;
  for (std::int64_t i = 0;; ++i) {
    if (!covers(i)) return;
    if (i > last_on_board) return;
    Case& target = mirror.at(x + ray.dx * i, y + ray.dy * i);
    visit(target);
    if (codes::is_blast_obstacle(target.contenu, mirror.player_count)) return;
  }
}

}  // namespace ia

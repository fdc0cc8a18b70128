// The blast cross: four rays from a bomb's cell along the two axes, in the
// fixed order Y-, Y+, X-, X+. The board refresh and the attack planner walk
// them by the same rules; only how long a ray is and what a step does differ.
//
// The walks are templates on the ray's index, so that each direction is
// its own loop in which a step costs a pointer move: the refresh walks one
// cross per bomb, which makes these loops the board's hottest code.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <utility>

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

// Whether a power covers step `step` (0 or more) of a ray: step < power / 2,
// which for such steps is 2 * step + 1 < power, without the division.
constexpr bool blast_covers_step(std::int32_t power, std::int64_t step) { return 2 * step + 1 < power; }

// Calls `body.template operator()<Ray>()` for the index of each ray, in order.
template <class Body>
void for_each_blast_ray(Body&& body) {
  [&]<std::size_t... Ray>(std::index_sequence<Ray...>) { (body.template operator()<Ray>(), ...); }
  (std::make_index_sequence<std::size(kBlastRays)>{});
}

// How many steps of ray `Ray` from (x, y), which lies on the board, stay on
// the board. Steps are counted wide so that none overflows.
template <std::size_t Ray>
std::int64_t steps_to_edge(const Mirror& mirror, std::int32_t x, std::int32_t y) {
  constexpr BlastRay ray = kBlastRays[Ray];
  static_assert((ray.dx == 0) != (ray.dy == 0), "a ray runs along one axis");
  if constexpr (ray.dx < 0) return x;
  if constexpr (ray.dx > 0) return std::int64_t{mirror.height} - 1 - x;
  if constexpr (ray.dy < 0) return y;
  return std::int64_t{mirror.width} - 1 - y;
}

// Steps 1, 2, ... of ray `Ray` from (x, y), which lies on the board. Step i
// starts by asking `covers(i)` whether the ray is that long; a step that is
// covered and on the board is handed to `visit` with the ray, and the ray
// ends after a blast obstacle.
template <std::size_t Ray, class Covers, class Visit>
void walk_ray_beyond_origin(const Mirror& mirror, std::int32_t x, std::int32_t y, Covers& covers, Visit& visit) {
  constexpr BlastRay ray = kBlastRays[Ray];
  const std::int64_t steps_on_board = steps_to_edge<Ray>(mirror, x, y);
  const codes::BlastObstacleTest is_obstacle(mirror.player_count);
  // Along x a ray stays in its column; along y it goes from column to column.
  Case* const column = mirror.columns[y];
  for (std::int64_t i = 1; covers(i); ++i) {
    if (i > steps_on_board) return;
    Case& target = ray.dy == 0 ? column[x + ray.dx * i] : mirror.at(x, y + ray.dy * i);
    visit(target, ray);
    if (is_obstacle(target.contenu)) return;
  }
}

// The whole ray, from step 0, (x, y) itself, which is always on the board.
template <std::size_t Ray, class Covers, class Visit>
void walk_ray(const Mirror& mirror, std::int32_t x, std::int32_t y, Covers& covers, Visit& visit) {
  if (!covers(0)) return;
  Case& origin = mirror.at(x, y);
  visit(origin, kBlastRays[Ray]);
  if (codes::is_blast_obstacle(origin.contenu, mirror.player_count)) return;
  walk_ray_beyond_origin<Ray>(mirror, x, y, covers, visit);
}

// The four rays from (x, y), in their fixed order.
template <class Covers, class Visit>
void walk_blast_cross(const Mirror& mirror, std::int32_t x, std::int32_t y, Covers&& covers, Visit&& visit) {
  for_each_blast_ray([&]<std::size_t Ray>() { walk_ray<Ray>(mirror, x, y, covers, visit); });
}

}  // namespace ia

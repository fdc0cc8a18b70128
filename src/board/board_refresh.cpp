#include "board/board_refresh.h"

#include "board/blast_rays.h"
#include "board/mirror.h"
#include "host/exception_barrier.h"
#include "host/host_services.h"

namespace ia {
namespace {

// The base of the danger level: a bomb with d rounds left is at level 5 - d.
constexpr std::int64_t kDangerBase = 5;

void spread_blast(const Mirror& mirror, std::int32_t x, std::int32_t y) {
  const std::int32_t level = saturate(kDangerBase - std::int64_t{host::delai_bombe(x, y)});
  mirror.at(x, y).boom = level;
  // The host is asked for the power again at every step; its latest answer
  // decides whether the ray goes on.
  auto covers = [&](std::int64_t step) { return blast_covers_step(host::puissance_bombe(x, y), step); };
  auto spread = [&](Case& target, const BlastRay&) { target.boom = level; };
  for_each_blast_ray([&]<std::size_t Ray>() {
    // Step 0 is the source itself: on the board, never a blast obstacle,
    // and already at its level. Only its power query is left to make.
    if (covers(0)) walk_ray_beyond_origin<Ray>(mirror, x, y, covers, spread);
  });
}

// Every danger level back to 0. The levels are not contiguous, so the
// loop cannot become a block fill; unrolled, it costs little more than
// its stores.
void clear_danger(const Mirror& mirror) {
  for (std::int32_t y = 0; y < mirror.width; ++y) {
    Case* const column = mirror.columns[y];
#pragma GCC unroll 8
    for (std::int32_t x = 0; x < mirror.height; ++x) column[x].boom = 0;
  }
}

}  // namespace

void refresh_board() {
  const Mirror mirror = Mirror::current();
  clear_danger(mirror);
  // One pass in scan order: cells after the current one still hold the
  // previous refresh's codes, which is what the forward rays test.
  for (std::int32_t y = 0; y < mirror.width; ++y) {
    Case* const column = mirror.columns[y];
    for (std::int32_t x = 0; x < mirror.height; ++x) {
      const std::int32_t code = host::contenu_case(x, y);
      column[x].contenu = code;
      if (codes::is_blast_source(code)) spread_blast(mirror, x, y);
    }
  }
  Joueur* const players = PLAYERS;
  for (std::int32_t i = 0; i < mirror.player_count; ++i) {
    Joueur& player = players[i];
    player.info_b = host::info_joueur_b(i);
    player.x = host::position_x(i);
    player.y = host::position_y(i);
    player.info_a = host::info_joueur_a(i);
    player.puissance = host::puissance_joueur(i);
  }
}

}  // namespace ia

void parse_map() {
  ia::behind_barrier([] {
    if (ia::ready_to_play()) ia::refresh_board();
  });
}

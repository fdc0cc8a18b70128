/*
 * Moves the player onto a bonus. Among 100 draws around the own position, the last reachable bonus
 * no more dangerous than the currently chosen cell wins. With none found, the move order still
 * goes out, to the own cell.
 */
#include "decisions/destination_search.h"
#include "decisions/moves.h"
#include "host/content_codes.h"
#include "host/exception_barrier.h"
#include "host/host_services.h"
#include "host/trace.h"
#include "host/world_state.h"

namespace ia {
namespace {

// Each accepted draw replaces the chosen cell, so the danger bar can only fall during the search.
constexpr SearchRules kBonusRules{
    100,
    false,
    [](std::int32_t candidate, std::int32_t chosen) { return candidate <= chosen; },
    codes::is_bonus_target,
};

}  // namespace

std::int32_t bonus_pickup() {
  // Zero moves would make a window of side 0; the count is asked again to size the window.
  if (host::deplacements_restants() == 0) return 0;
  trace::line("=> Bonus");
  const std::int32_t moves = host::deplacements_restants();
  Joueur* own = own_player_on_board();
  if (own == nullptr) return 0;
  const BoardCell own_cell{own->x, own->y};
  const BoardCell destination = search_destination(kBonusRules, SamplingWindow(moves, *own), own_cell);
  move_and_read_back(destination, *own);
  return 1;
}

}  // namespace ia

int32_t bonus() {
  return ia::behind_barrier<int32_t>(0, [] { return ia::ready_to_play() ? ia::bonus_pickup() : 0; });
}

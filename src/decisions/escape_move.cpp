/*
 * Moves the player off a dangerous cell. If the own cell's level is 0, it returns 2 without
 * moving. Otherwise it keeps the last of 100 reachable, non-refused draws whose level is no higher
 * than the chosen cell's, starting from the own cell's level.
 */
#include "decisions/destination_search.h"
#include "decisions/moves.h"
#include "host/content_codes.h"
#include "host/exception_barrier.h"
#include "host/host_services.h"
#include "host/world_state.h"

namespace ia {
namespace {

constexpr SearchRules kEscapeRules{
    100,
    false,
    [](std::int32_t candidate, std::int32_t chosen) { return candidate <= chosen; },
    [](std::int32_t code) { return !codes::is_refused_destination(code); },
};

}  // namespace

std::int32_t escape_move() {
  if (host::deplacements_restants() == 0) return 0;
  const std::int32_t moves = host::deplacements_restants();
  Joueur* own = own_player_on_board();
  if (own == nullptr) return 0;
  const BoardCell own_cell{own->x, own->y};
  // This check comes after the moves check, so with no move left the answer is 0 even on a safe
  // cell.
  if (cell(own_cell.x, own_cell.y).boom == 0) return 2;
  const BoardCell destination = search_destination(kEscapeRules, SamplingWindow(moves, *own), own_cell);
  move_and_read_back(destination, *own);
  return 1;
}

}  // namespace ia

int32_t fuite() {
  return ia::behind_barrier<int32_t>(0, [] { return ia::ready_to_play() ? ia::escape_move() : 0; });
}

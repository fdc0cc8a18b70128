/*
 * Holds the search loop shared by the moves, and the two position helpers. Each draw is tested in
 * a fixed order: on the board, danger against the chosen cell, reachability, then content, so the
 * host is queried only for cells that pass the local tests.
 */
#include "decisions/destination_search.h"

#include "host/host_services.h"
#include "host/world_state.h"

namespace ia {
namespace {

// Reachable within this turn: a path exists (distance above 0) and is
// shorter than the moves left. Both answers are asked afresh.
bool reachable_this_turn(std::int32_t x, std::int32_t y) {
  // Distances of 0 or below are refused. For example, distance 3 passes with 4 moves left and
  // fails with 3.
  if (host::distance(x, y) <= 0) return false;
  const std::int32_t length = host::distance(x, y);
  return length < host::deplacements_restants();
}

}  // namespace

BoardCell search_destination(const SearchRules& rules, const SamplingWindow& window, BoardCell own) {
  BoardCell chosen = own;
  if (window.empty()) return chosen;
  for (int n = 0; n < rules.draws; ++n) {
    const BoardCell candidate = window.draw();
    if (!on_board(candidate.x, candidate.y)) continue;
    const Case& target = cell(candidate.x, candidate.y);
    // The chosen cell's level is read afresh on each draw, so an accepted cell changes the bar for
    // later draws.
    if (!rules.danger_acceptable(target.boom, cell(chosen.x, chosen.y).boom)) continue;
    const auto x = static_cast<std::int32_t>(candidate.x);
    const auto y = static_cast<std::int32_t>(candidate.y);
    if (!reachable_this_turn(x, y)) continue;
    if (!rules.content_acceptable(target.contenu)) continue;
    chosen = candidate;
    if (rules.stop_at_first) break;
  }
  return chosen;
}

void read_back_position(Joueur& own) {
  // Reads the position of ID, as the host reports it after the move.
  own.x = host::position_x(ID);
  own.y = host::position_y(ID);
}

void move_and_read_back(BoardCell destination, Joueur& own) {
  host::aller_xy(static_cast<std::int32_t>(destination.x), static_cast<std::int32_t>(destination.y));
  read_back_position(own);
}

}  // namespace ia

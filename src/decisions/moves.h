// The three moves of a turn, called by the turn sequence and by their
// exported wrappers. Each requires ready_to_play().
#pragma once

#include <cstdint>

namespace ia {

// Off a dangerous cell to the least dangerous reachable one: 0 when no move
// is left, 2 when the own cell is safe, 1 after the move order.
std::int32_t escape_move();

// Onto a reachable bonus no more dangerous than the own cell: 0 when no
// move is left, 1 after the move order.
std::int32_t bonus_pickup();

// Drops a bomb only when a cell outside its blast can be reached, and runs
// there: 1 when it dropped and moved, else 0.
std::int32_t plan_attack();

}  // namespace ia

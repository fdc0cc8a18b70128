// The draw-and-test loop that the three moves share. Each move supplies its
// budget of draws, whether the first or the last accepted cell wins, and
// its danger and content tests; the bounds and reachability tests, and
// their order, are common.
#pragma once

#include <cstdint>

#include "decisions/sampling_window.h"

namespace ia {

struct SearchRules {
  int draws;
  bool stop_at_first;
  // Danger test: the candidate's level against the chosen cell's.
  bool (*danger_acceptable)(std::int32_t candidate, std::int32_t chosen);
  bool (*content_acceptable)(std::int32_t code);
};

// Returns the chosen cell: `own` until a draw passes every test. Every
// draw consumes two generator values; only cells on the board are looked
// up or sent to the host.
BoardCell search_destination(const SearchRules& rules, const SamplingWindow& window, BoardCell own);

// Orders the move, then reads the own position back from the host.
void move_and_read_back(BoardCell destination, Joueur& own);

// Reads the own position back, x first.
void read_back_position(Joueur& own);

}  // namespace ia

// What the arena shows while a match runs when the output is a file or a
// pipe: one line per round (live_view.h draws the board on a terminal).
#pragma once

#include <string>

#include "rules/match.h"

namespace arena::app {

// One line about the round just played; players are named P0..P3.
std::string round_line(const Match& match);

class RoundLines final : public MatchObserver {
 public:
  explicit RoundLines(int delay_ms) : delay_ms_(delay_ms) {}
  void on_round(const Match& match) override;

 private:
  int delay_ms_;
};

}  // namespace arena::app

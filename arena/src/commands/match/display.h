// What the arena shows while a match runs: the board redrawn each round on a
// terminal, or one line per round when the output goes to a file or a pipe.
#pragma once

#include <string>

#include "rules/match.h"

namespace arena::app {

// The board as text, two characters a cell.
std::string render_board(const Game& game);
// One line about the round just played.
std::string round_line(const Match& match);

class LiveBoard final : public MatchObserver {
 public:
  explicit LiveBoard(int delay_ms) : delay_ms_(delay_ms) {}
  void on_start(const Match& match) override;
  void on_round(const Match& match) override;

 private:
  void draw(const Match& match, const std::string& last_line);
  int delay_ms_;
};

class RoundLines final : public MatchObserver {
 public:
  explicit RoundLines(int delay_ms) : delay_ms_(delay_ms) {}
  void on_round(const Match& match) override;

 private:
  int delay_ms_;
};

}  // namespace arena::app

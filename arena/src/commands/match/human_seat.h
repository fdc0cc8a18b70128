// A seat played from the keyboard: one cell per arrow key (or h j k l),
// b drops a bomb, Enter ends the turn. It acts through the PlayerPort like
// any seat, so the game's rules and the match log treat it the same way. The
// keys and the screen are passed in, so tests play it from a script.
#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "commands/match/stop_request.h"
#include "commands/terminal/keys.h"
#include "rules/seat.h"

namespace arena::app {

// What the screen shows during a human's turn.
struct HumanTurn {
  int player = 0;
  int x = 0;
  int y = 0;
  int moves_left = 0;
  int bombs_left = 0;
  std::string message;              // what the last key did, or why it was refused
  std::optional<int> seconds_left;  // with --human-time-limit
};

class HumanDisplay {
 public:
  virtual ~HumanDisplay() = default;
  virtual void show_turn(const HumanTurn& turn) = 0;
  virtual void turn_over() {}
};

class HumanSeat final : public Seat {
 public:
  // No time limit when `time_limit` is empty.
  HumanSeat(terminal::KeySource& keys, HumanDisplay& display, StopRequest& stop,
            std::optional<std::chrono::milliseconds> time_limit);

  std::string label() const override { return "human"; }
  std::string kind() const override { return "human"; }
  void start(PlayerPort&) override {}
  void play_turn(PlayerPort& port) override;

 private:
  // Handles one key; false when the turn is over.
  bool act(PlayerPort& port, const terminal::Key& key, std::string& message);

  terminal::KeySource& keys_;
  HumanDisplay& display_;
  StopRequest& stop_;
  std::optional<std::chrono::milliseconds> time_limit_;
};

}  // namespace arena::app

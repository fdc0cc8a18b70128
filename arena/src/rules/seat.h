// A seat: whoever plays one player of a match. The runner calls start() once
// before the first round and play_turn() once per round while the player
// lives; everything the seat does goes through its PlayerPort.
#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "rules/player_port.h"

namespace arena {

class Seat {
 public:
  virtual ~Seat() = default;

  // Short label for boards and standings: "greedy", "ai:libia.so", ...
  virtual std::string label() const = 0;
  // "library" or "bot".
  virtual std::string kind() const = 0;

  virtual void start(PlayerPort& port) = 0;

  // Plays one turn. Returns the time the seat's own decision took when the
  // seat measures it itself (a library's tour() call alone, without the
  // output redirection around it); otherwise the runner times the call.
  virtual std::optional<std::chrono::nanoseconds> play_turn(PlayerPort& port) = 0;

  // Set once the seat can no longer play (for instance a library run in a
  // child process that crashed or stopped answering); the runner then takes
  // its player out of the game as forfeited.
  const std::optional<std::string>& forfeit_reason() const { return forfeit_reason_; }

 protected:
  void forfeit(std::string reason) { forfeit_reason_ = std::move(reason); }

 private:
  std::optional<std::string> forfeit_reason_;
};

}  // namespace arena

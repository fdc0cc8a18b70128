// A seat: whoever plays one player of a match. The runner calls start() once
// before the first round and play_turn() once per round while the player
// lives; everything the seat does goes through its PlayerPort.
#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "rules/player_port.h"
#include "rules/printable.h"

namespace arena {

class Seat {
 public:
  virtual ~Seat() = default;

  // Short label for boards and standings: "greedy", "ai:libia.so", ...
  virtual std::string label() const = 0;
  // "library", "bot" or "human".
  virtual std::string kind() const = 0;

  virtual void start(PlayerPort& port) = 0;

  // Plays one turn. The runner takes its time: a seat never reports its own.
  virtual void play_turn(PlayerPort& port) = 0;

  // Library seats are timed in every match; bots only when timing is on.
  virtual bool always_timed() const { return false; }
  // The processor time the seat has used so far, read by the arena where it
  // can be (a library's child process as a whole, so time spent between
  // calls counts too); nothing for a seat without such a clock.
  virtual std::optional<std::chrono::nanoseconds> cpu_time() const { return std::nullopt; }
  // Part of the last call's wall time spent waiting for something that is
  // not the seat's doing (a lock shared between matches), left out of its time.
  virtual std::chrono::nanoseconds last_wait() const { return std::chrono::nanoseconds(0); }

  // Set once the seat can no longer play (for instance a library run in a
  // child process that crashed or stopped answering); the runner then takes
  // its player out of the game as forfeited.
  const std::optional<std::string>& forfeit_reason() const { return forfeit_reason_; }

 protected:
  // The reason may carry text a library shaped (a loader's message, a file
  // name): it is kept with its control characters escaped.
  void forfeit(const std::string& reason) { forfeit_reason_ = printable(reason); }

 private:
  std::optional<std::string> forfeit_reason_;
};

}  // namespace arena

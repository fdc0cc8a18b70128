// A seat whose calls take one process-wide lock. A library seat that runs in
// this process points the process's standard output at its trace file around
// each call, so two such calls on two threads at once would mix their output
// (and the libraries share the C runtime's generator); matches on several
// threads wrap those seats in this one, and only their calls wait for each
// other: the engine and the bots still run in parallel.
#pragma once

#include <memory>

#include "rules/seat.h"

namespace arena {

class SerializedSeat final : public Seat {
 public:
  explicit SerializedSeat(std::unique_ptr<Seat> inner) : inner_(std::move(inner)) {}

  std::string label() const override { return inner_->label(); }
  std::string kind() const override { return inner_->kind(); }
  void start(PlayerPort& port) override;
  void play_turn(PlayerPort& port) override;
  bool always_timed() const override { return inner_->always_timed(); }
  std::optional<std::chrono::nanoseconds> cpu_time() const override { return inner_->cpu_time(); }
  // Waiting for the lock is not the seat's time.
  std::chrono::nanoseconds last_wait() const override { return last_wait_; }

 private:
  void copy_forfeit();

  std::unique_ptr<Seat> inner_;
  std::chrono::nanoseconds last_wait_{0};
};

}  // namespace arena

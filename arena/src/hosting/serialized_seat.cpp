#include "hosting/serialized_seat.h"

#include <mutex>

namespace arena {
namespace {

std::mutex& seat_call_lock() {
  static std::mutex lock;
  return lock;
}

}  // namespace

void SerializedSeat::start(PlayerPort& port) {
  {
    const std::lock_guard<std::mutex> hold(seat_call_lock());
    inner_->start(port);
  }
  copy_forfeit();
}

std::optional<std::chrono::nanoseconds> SerializedSeat::play_turn(PlayerPort& port) {
  std::optional<std::chrono::nanoseconds> measured;
  {
    const std::lock_guard<std::mutex> hold(seat_call_lock());
    measured = inner_->play_turn(port);
  }
  copy_forfeit();
  return measured;
}

void SerializedSeat::copy_forfeit() {
  if (inner_->forfeit_reason() && !forfeit_reason()) forfeit(*inner_->forfeit_reason());
}

}  // namespace arena

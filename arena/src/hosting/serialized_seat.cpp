#include "hosting/serialized_seat.h"

#include <chrono>
#include <mutex>

namespace arena {
namespace {

// A function-local static, so the one lock is built on first use whatever the order of static
// initialization.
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

void SerializedSeat::play_turn(PlayerPort& port) {
  {
    const auto asked = std::chrono::steady_clock::now();
    const std::lock_guard<std::mutex> hold(seat_call_lock());
    // Time spent waiting for the lock, added to the inner seat's own wait so last_wait() keeps it
    // out of the seat's time.
    const auto waited = std::chrono::steady_clock::now() - asked;
    inner_->play_turn(port);
    last_wait_ = std::chrono::duration_cast<std::chrono::nanoseconds>(waited) + inner_->last_wait();
  }
  copy_forfeit();
}

void SerializedSeat::copy_forfeit() {
  // The first reason sticks: a seat already forfeited keeps its own.
  if (inner_->forfeit_reason() && !forfeit_reason()) forfeit(*inner_->forfeit_reason());
}

}  // namespace arena

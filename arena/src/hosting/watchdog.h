// Watches one library call at a time in a child process: past the call's
// time limit, or once the child's output reaches its cap, it stops the child
// (which ends the arena's blocking read on the pipe, on every platform) and
// keeps the reason. One thread per watchdog; it wakes every poll interval
// rather than being woken at each call's start, which would cost a thread
// switch per call (a call ends at most one interval past its limit).
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace arena {

class Watchdog {
 public:
  using Clock = std::chrono::steady_clock;

  // `stop` ends the child; `output_size` measures its output, checked every
  // `poll` while a call runs.
  Watchdog(std::function<void()> stop, std::function<std::uint64_t()> output_size, std::uint64_t output_cap,
           std::string cap_reason, Clock::duration poll = std::chrono::milliseconds(10));
  ~Watchdog();
  Watchdog(const Watchdog&) = delete;
  Watchdog& operator=(const Watchdog&) = delete;

  // Starts watching a call that must end within `limit`.
  void arm(Clock::duration limit, const std::string& late_reason);
  // Ends the watch. Returns why it stopped the child, if it did; once this
  // returns, it no longer touches the child.
  std::optional<std::string> disarm();

 private:
  void watch();

  std::function<void()> stop_;
  std::function<std::uint64_t()> output_size_;
  std::uint64_t output_cap_;
  std::string cap_reason_;
  Clock::duration poll_;

  std::mutex mutex_;
  std::condition_variable wake_;
  bool armed_ = false;
  bool quitting_ = false;
  Clock::time_point deadline_;
  std::string late_reason_;
  std::optional<std::string> verdict_;
  std::thread thread_;
};

}  // namespace arena

#include "hosting/watchdog.h"

#include <algorithm>

namespace arena {

Watchdog::Watchdog(std::function<void()> stop, std::function<std::uint64_t()> output_size, std::uint64_t output_cap,
                   std::string cap_reason, Clock::duration poll)
    : stop_(std::move(stop)),
      output_size_(std::move(output_size)),
      output_cap_(output_cap),
      cap_reason_(std::move(cap_reason)),
      poll_(poll) {
  thread_ = std::thread([this] { watch(); });
}

Watchdog::~Watchdog() {
  {
    std::lock_guard<std::mutex> hold(mutex_);
    quitting_ = true;
  }
  wake_.notify_one();
  thread_.join();
}

// The reason is copied into the string kept from the last call (no new
// allocation at every turn).
void Watchdog::arm(Clock::duration limit, const std::string& late_reason) {
  {
    std::lock_guard<std::mutex> hold(mutex_);
    armed_ = true;
    deadline_ = Clock::now() + limit;
    late_reason_ = late_reason;
    verdict_.reset();
  }
}

std::optional<std::string> Watchdog::disarm() {
  std::lock_guard<std::mutex> hold(mutex_);
  armed_ = false;
  std::optional<std::string> verdict = std::move(verdict_);
  verdict_.reset();
  return verdict;
}

// The child is stopped while the lock is held, so disarm() cannot return
// while a stop is under way.
void Watchdog::watch() {
  std::unique_lock<std::mutex> hold(mutex_);
  while (!quitting_) {
    if (!armed_ || verdict_) {
      wake_.wait_for(hold, poll_);
      continue;
    }
    const Clock::time_point now = Clock::now();
    if (now >= deadline_) {
      verdict_ = late_reason_;
    } else if (output_size_() >= output_cap_) {
      verdict_ = cap_reason_;
    }
    if (verdict_) {
      stop_();
      continue;
    }
    wake_.wait_until(hold, std::min(deadline_, now + poll_));
  }
}

}  // namespace arena

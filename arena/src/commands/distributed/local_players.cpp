/*
 * Runs a pool of player threads over one mutex-guarded deque of indices. add queues indices and
 * wakes the threads. Each thread pops an index, plays it with the lock released, then stores its
 * record or the first failure and signals item_done_ so wait returns. The caller drains results
 * with take_finished and take_failure, while drop_queued and the destructor discard work not yet
 * started.
 */
#include "commands/distributed/local_players.h"

#include <exception>
#include <utility>

namespace arena::distributed {

LocalPlayers::LocalPlayers(int threads, PlayIndex play) : play_(std::move(play)) {
  // Threads start at once and sleep on work_ready_ until indices arrive; each one captures this,
  // so the object has to stay where it is while they run.
  for (int t = 0; t < threads; ++t) threads_.emplace_back([this] { play_loop(); });
}

LocalPlayers::~LocalPlayers() {
  {
    const std::lock_guard<std::mutex> hold(lock_);
    closing_ = true;
    // The queue is cleared first so woken threads find it empty and return; items already being
    // played finish before join returns.
    queued_.clear();
  }
  work_ready_.notify_all();
  for (std::thread& t : threads_) t.join();
}

void LocalPlayers::add(const std::vector<int>& indices) {
  if (indices.empty()) return;
  {
    const std::lock_guard<std::mutex> hold(lock_);
    queued_.insert(queued_.end(), indices.begin(), indices.end());
  }
  work_ready_.notify_all();
}

std::vector<int> LocalPlayers::drop_queued() {
  const std::lock_guard<std::mutex> hold(lock_);
  std::vector<int> dropped(queued_.begin(), queued_.end());
  queued_.clear();
  return dropped;
}

int LocalPlayers::in_flight() const {
  const std::lock_guard<std::mutex> hold(lock_);
  // Running items are counted too, so zero means no thread is busy and nothing waits.
  return static_cast<int>(queued_.size()) + running_;
}

std::vector<FinishedItem> LocalPlayers::take_finished() {
  const std::lock_guard<std::mutex> hold(lock_);
  return std::exchange(finished_, {});
}

std::optional<std::string> LocalPlayers::take_failure() {
  const std::lock_guard<std::mutex> hold(lock_);
  return std::exchange(failure_, std::nullopt);
}

void LocalPlayers::wait(std::chrono::microseconds timeout) {
  std::unique_lock<std::mutex> held(lock_);
  item_done_.wait_for(held, timeout, [&] { return !finished_.empty() || failure_; });
}

void LocalPlayers::play_loop() {
  std::unique_lock<std::mutex> held(lock_);
  for (;;) {
    work_ready_.wait(held, [&] { return closing_ || !queued_.empty(); });
    // The queue is empty here only when closing_ woke the thread, so it ends; while indices
    // remain, even a closing pool keeps playing them.
    if (queued_.empty()) return;
    const int index = queued_.front();
    queued_.pop_front();
    ++running_;
    // The play runs unlocked, so other threads and the caller can proceed during a long match,
    // while running_ keeps in_flight accurate.
    held.unlock();
    std::optional<FinishedItem> done;
    std::optional<std::string> failed;
    try {
      done = FinishedItem{index, play_(index)};
    } catch (const std::exception& e) {
      failed = e.what();
    } catch (...) {
      failed = "unknown failure playing item " + std::to_string(index);
    }
    held.lock();
    --running_;
    if (done) finished_.push_back(std::move(*done));
    if (failed) {
      // The first failure ends the run: nothing more starts here.
      if (!failure_) failure_ = std::move(failed);
      queued_.clear();
    }
    item_done_.notify_all();
  }
}

}  // namespace arena::distributed

// One process's players: threads that take indices from a local queue, play
// each through a callback and keep its record until the caller takes it.
// No MPI: the work queue feeds it on every rank, rank 0 included.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace arena::distributed {

// Plays item `index` and returns its record; called on a player thread.
using PlayIndex = std::function<std::string(int index)>;

struct FinishedItem {
  int index = 0;
  std::string record;
};

class LocalPlayers {
 public:
  // No thread at all for threads <= 0: such a process only hands out work.
  LocalPlayers(int threads, PlayIndex play);
  // Drops the queued items and waits for the ones being played.
  ~LocalPlayers();
  LocalPlayers(const LocalPlayers&) = delete;
  LocalPlayers& operator=(const LocalPlayers&) = delete;

  int threads() const { return static_cast<int>(threads_.size()); }
  void add(const std::vector<int>& indices);
  // Forgets the items no thread has started; returns them.
  std::vector<int> drop_queued();
  // Queued and being played.
  int in_flight() const;
  std::vector<FinishedItem> take_finished();
  // The first exception a play threw (its what()); the queue is dropped then.
  std::optional<std::string> take_failure();
  // Until an item finishes or fails, or the timeout passes.
  void wait(std::chrono::microseconds timeout);

 private:
  void play_loop();

  PlayIndex play_;
  mutable std::mutex lock_;
  std::condition_variable work_ready_;
  std::condition_variable item_done_;
  std::deque<int> queued_;
  int running_ = 0;
  bool closing_ = false;
  std::vector<FinishedItem> finished_;
  std::optional<std::string> failure_;
  std::vector<std::thread> threads_;
};

}  // namespace arena::distributed

// Replaces the player's random generator and clock for the lifetime of the
// object: the draws come from a queue of scripted values, then a fixed value;
// seeds and the number of values taken are recorded. One at a time.
#pragma once

#include <cstdint>
#include <deque>
#include <vector>

#include "host/random_source.h"

namespace ia_test {

class ScriptedRandom {
 public:
  explicit ScriptedRandom(std::vector<int> values = {}, int then = 0);
  ~ScriptedRandom();
  ScriptedRandom(const ScriptedRandom&) = delete;
  ScriptedRandom& operator=(const ScriptedRandom&) = delete;

  // Replaces the queue; the count of values taken starts again at 0.
  void script(std::vector<int> values, int then = 0);
  int taken() const { return taken_; }
  int queued() const { return static_cast<int>(queue_.size()); }

  // The clock that init_ia seeds from, and the seeds it handed over.
  void set_clock(long long seconds) { clock_ = seconds; }
  const std::vector<unsigned int>& seeds() const { return seeds_; }

 private:
  static int next();
  static void seed(unsigned int value);
  static long long clock();

  ia::RandomSource previous_;
  std::deque<int> queue_;
  int then_ = 0;
  int taken_ = 0;
  long long clock_ = 0;
  std::vector<unsigned int> seeds_;
};

}  // namespace ia_test

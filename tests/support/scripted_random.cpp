/*
 * Routes the player's draws, seeds and clock to the one live ScriptedRandom: construction stores
 * it in a file-level pointer that the static hooks read, and destruction restores the prior
 * source.
 */
#include "support/scripted_random.h"

#include <cstdlib>
#include <utility>

namespace ia_test {
namespace {
// The static hooks carry no context, so they reach the generator only through this pointer.
ScriptedRandom* active = nullptr;
}

ScriptedRandom::ScriptedRandom(std::vector<int> values, int then) {
  if (active != nullptr) std::abort();  // a second generator would steal the first's draws
  active = this;
  script(std::move(values), then);
  previous_ = ia::set_random_source({&ScriptedRandom::next, &ScriptedRandom::seed, &ScriptedRandom::clock});
}

ScriptedRandom::~ScriptedRandom() {
  ia::set_random_source(previous_);
  active = nullptr;
}

void ScriptedRandom::script(std::vector<int> values, int then) {
  queue_.assign(values.begin(), values.end());
  then_ = then;
  taken_ = 0;
}

int ScriptedRandom::next() {
  ScriptedRandom& self = *active;
  // Every draw is counted, including the fixed value returned once the queue is empty.
  ++self.taken_;
  if (self.queue_.empty()) return self.then_;
  const int value = self.queue_.front();
  self.queue_.pop_front();
  return value;
}

void ScriptedRandom::seed(unsigned int value) { active->seeds_.push_back(value); }

long long ScriptedRandom::clock() { return active->clock_; }

}  // namespace ia_test

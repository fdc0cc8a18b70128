// SharedProcessor's bookkeeping, for both platforms: which processor each
// thread holds its seats on, and how many threads hold each processor.
#include "hosting/shared_processor.h"

#include <algorithm>
#include <cassert>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

namespace arena::platform {
namespace {

struct ThreadPlacement {
  int seats = 0;       // SharedProcessor objects alive on this thread
  int processor = -1;  // where the thread is held, -1: not held
};

thread_local ThreadPlacement placement;

std::mutex holds_mutex;
std::map<int, int> holds;  // processor -> threads held on it

// Of `allowed`, the processor the fewest threads are held on, `current` on
// a tie; counted as held until given back.
int take_least_held(int current, const std::vector<int>& allowed) {
  const std::lock_guard<std::mutex> hold(holds_mutex);
  const auto held_on = [](int processor) {
    const auto found = holds.find(processor);
    return found == holds.end() ? 0 : found->second;
  };
  int best = std::find(allowed.begin(), allowed.end(), current) != allowed.end() ? current : allowed.front();
  for (const int processor : allowed) {
    if (held_on(processor) < held_on(best)) best = processor;
  }
  ++holds[best];
  return best;
}

void give_back(int processor) {
  const std::lock_guard<std::mutex> hold(holds_mutex);
  const auto found = holds.find(processor);
  if (found != holds.end() && --found->second <= 0) holds.erase(found);
}

// Holds the calling thread on the least held of its processors; -1 when it
// may run on one processor only anyway, or the system refuses.
int hold_thread() {
  std::vector<int> processors;
  int current = -1;
  if (!thread_affinity::remember_own(processors, current) || processors.size() < 2) return -1;
  const int processor = take_least_held(current, processors);
  if (thread_affinity::hold_on(processor)) return processor;
  give_back(processor);
  return -1;
}

}  // namespace

SharedProcessor::SharedProcessor(const ChildProcess& seat) {
  if (placement.seats++ == 0) placement.processor = hold_thread();
  if (placement.processor >= 0) thread_affinity::hold_seat(seat, placement.processor);
}

SharedProcessor::~SharedProcessor() {
  assert(owner_ == std::this_thread::get_id());
  if (owner_ != std::this_thread::get_id()) return;  // another thread's placement is not this one's to end
  if (--placement.seats > 0 || placement.processor < 0) return;
  thread_affinity::give_back_own();
  give_back(std::exchange(placement.processor, -1));
}

void SharedProcessor::release_seat(const ChildProcess& seat) const {
  if (placement.processor >= 0) thread_affinity::free_seat(seat);
}

int SharedProcessor::held_processor() { return placement.processor; }

SharedProcessor::Released::Released() {
  if (placement.processor >= 0) thread_affinity::give_back_own();
}

SharedProcessor::Released::~Released() {
  if (placement.processor >= 0) thread_affinity::hold_on(placement.processor);
}

}  // namespace arena::platform

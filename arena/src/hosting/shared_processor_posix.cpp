// SharedProcessor on Linux: the thread's and the seat's affinity masks.
#include <sched.h>
#include <sys/types.h>

#include <cassert>
#include <cstddef>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "hosting/shared_processor.h"

namespace arena::platform {
namespace {

struct ThreadPlacement {
  int seats = 0;        // SharedProcessor objects alive on this thread
  int processor = -1;   // where the thread is held, -1: not held
  cpu_set_t allowed{};  // the thread's own mask, given back with its last seat
};

thread_local ThreadPlacement placement;

cpu_set_t only(int processor) {
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(static_cast<std::size_t>(processor), &one);
  return one;
}

// Holds the calling thread on the least held of its processors; -1 when it
// may run on one processor only anyway, or the system refuses.
int hold_thread(cpu_set_t& allowed) {
  if (sched_getaffinity(0, sizeof allowed, &allowed) != 0 || CPU_COUNT(&allowed) < 2) return -1;
  std::vector<int> processors;
  for (int processor = 0; processor < CPU_SETSIZE; ++processor) {
    if (CPU_ISSET(static_cast<std::size_t>(processor), &allowed)) processors.push_back(processor);
  }
  const int processor = processor_holds::take(sched_getcpu(), processors);
  const cpu_set_t one = only(processor);
  if (sched_setaffinity(0, sizeof one, &one) == 0) return processor;
  processor_holds::give_back(processor);
  return -1;
}

}  // namespace

SharedProcessor::SharedProcessor(const ChildProcess& seat) {
  if (placement.seats++ == 0) placement.processor = hold_thread(placement.allowed);
  if (placement.processor < 0) return;
  const cpu_set_t one = only(placement.processor);
  sched_setaffinity(static_cast<pid_t>(seat.id()), sizeof one, &one);  // refused: the seat runs anywhere
}

SharedProcessor::~SharedProcessor() {
  assert(owner_ == std::this_thread::get_id());
  if (owner_ != std::this_thread::get_id()) return;  // another thread's placement is not this one's to end
  if (--placement.seats > 0 || placement.processor < 0) return;
  sched_setaffinity(0, sizeof placement.allowed, &placement.allowed);
  processor_holds::give_back(std::exchange(placement.processor, -1));
}

// Each of its threads: a mask is a thread's, and the seat may have several.
// One started while this runs keeps the held mask, and is let go at the
// next call that shows it working.
void SharedProcessor::release_seat(const ChildProcess& seat) const {
  if (placement.processor < 0) return;
  std::error_code error;
  const std::filesystem::path tasks = "/proc/" + std::to_string(seat.id()) + "/task";
  for (std::filesystem::directory_iterator at(tasks, error), end; !error && at != end; at.increment(error)) {
    const std::string thread = at->path().filename().string();
    sched_setaffinity(static_cast<pid_t>(std::stol(thread)), sizeof placement.allowed, &placement.allowed);
  }
}

int SharedProcessor::held_processor() { return placement.processor; }

SharedProcessor::Released::Released() {
  if (placement.processor >= 0) sched_setaffinity(0, sizeof placement.allowed, &placement.allowed);
}

SharedProcessor::Released::~Released() {
  if (placement.processor < 0) return;
  const cpu_set_t one = only(placement.processor);
  sched_setaffinity(0, sizeof one, &one);
}

}  // namespace arena::platform

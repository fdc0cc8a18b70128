// SharedProcessor on Linux: the thread's and the seat's affinity masks.
#include <sched.h>
#include <sys/types.h>

#include <cstddef>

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

// Holds the calling thread on the processor it runs on; -1 when it may run
// on one processor only anyway, or the system refuses.
int hold_thread(cpu_set_t& allowed) {
  if (sched_getaffinity(0, sizeof allowed, &allowed) != 0 || CPU_COUNT(&allowed) < 2) return -1;
  const int processor = sched_getcpu();
  if (processor < 0 || processor >= CPU_SETSIZE || !CPU_ISSET(static_cast<std::size_t>(processor), &allowed)) return -1;
  const cpu_set_t one = only(processor);
  return sched_setaffinity(0, sizeof one, &one) == 0 ? processor : -1;
}

}  // namespace

SharedProcessor::SharedProcessor(const ChildProcess& seat) {
  if (placement.seats++ == 0) placement.processor = hold_thread(placement.allowed);
  if (placement.processor < 0) return;
  const cpu_set_t one = only(placement.processor);
  sched_setaffinity(static_cast<pid_t>(seat.id()), sizeof one, &one);  // refused: the seat runs anywhere
}

SharedProcessor::~SharedProcessor() {
  if (--placement.seats > 0 || placement.processor < 0) return;
  sched_setaffinity(0, sizeof placement.allowed, &placement.allowed);
  placement.processor = -1;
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

// The thread's and the seats' processors on Linux: affinity masks, which
// belong to threads.
#include <sched.h>
#include <sys/types.h>

#include <cstddef>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "hosting/shared_processor.h"

namespace arena::platform::thread_affinity {
namespace {

thread_local cpu_set_t own{};  // the calling thread's mask, given back with its last seat

cpu_set_t only(int processor) {
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(static_cast<std::size_t>(processor), &one);
  return one;
}

}  // namespace

bool remember_own(std::vector<int>& processors, int& current) {
  if (sched_getaffinity(0, sizeof own, &own) != 0) return false;
  for (int processor = 0; processor < CPU_SETSIZE; ++processor) {
    if (CPU_ISSET(static_cast<std::size_t>(processor), &own)) processors.push_back(processor);
  }
  current = sched_getcpu();
  return true;
}

bool hold_on(int processor) {
  const cpu_set_t one = only(processor);
  return sched_setaffinity(0, sizeof one, &one) == 0;
}

void give_back_own() { sched_setaffinity(0, sizeof own, &own); }

void hold_seat(const ChildProcess& seat, int processor) {
  const cpu_set_t one = only(processor);
  sched_setaffinity(static_cast<pid_t>(seat.id()), sizeof one, &one);
}

// Each of its threads. One started while this runs keeps the held mask, and
// is let go at the next call that shows the seat working.
void free_seat(const ChildProcess& seat) {
  std::error_code error;
  const std::filesystem::path tasks = "/proc/" + std::to_string(seat.id()) + "/task";
  for (std::filesystem::directory_iterator at(tasks, error), end; !error && at != end; at.increment(error)) {
    sched_setaffinity(static_cast<pid_t>(std::stol(at->path().filename().string())), sizeof own, &own);
  }
}

}  // namespace arena::platform::thread_affinity

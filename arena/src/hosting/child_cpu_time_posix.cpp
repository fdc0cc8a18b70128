// ChildProcess::cpu_time on Linux: the child's process CPU clock, which any
// process may read; gone once the child is reaped.
#include <sys/types.h>
#include <ctime>

#include "hosting/child_process.h"

namespace arena::platform {

std::optional<std::chrono::nanoseconds> ChildProcess::cpu_time() const {
  if (exit_) return std::nullopt;
  clockid_t clock{};
  timespec now{};
  if (clock_getcpuclockid(static_cast<pid_t>(id_), &clock) != 0 || clock_gettime(clock, &now) != 0) return std::nullopt;
  return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

}  // namespace arena::platform

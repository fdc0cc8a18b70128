// ChildProcess::cpu_time on Linux: the child's process CPU clock, which any
// process may read; gone once the child is reaped.
#include <sys/types.h>
#include <ctime>

#include "hosting/child_process.h"

namespace arena::platform {

std::optional<std::chrono::nanoseconds> ChildProcess::cpu_time() const {
  if (exit_) return std::nullopt;
  // The clock clock_getcpuclockid names, made as it makes it but without its
  // check (a clock_getres call at every turn): the clock of a child that is
  // gone fails clock_gettime alike.
  constexpr unsigned int kProcessScheduledTime = 2;
  const auto clock = static_cast<clockid_t>((~static_cast<unsigned int>(id_) << 3) | kProcessScheduledTime);
  timespec now{};
  if (clock_gettime(clock, &now) != 0) return std::nullopt;
  return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

}  // namespace arena::platform

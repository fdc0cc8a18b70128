// ChildProcess::cpu_time on Windows: the child's kernel and user times,
// readable through its handle until the arena lets go of it.
#include <windows.h>

#include "hosting/child_process.h"
#include "hosting/platform_windows.h"

namespace arena::platform {

std::optional<std::chrono::nanoseconds> ChildProcess::cpu_time() const {
  FILETIME created{};
  FILETIME ended{};
  FILETIME kernel{};
  FILETIME user{};
  if (!GetProcessTimes(reinterpret_cast<HANDLE>(process_), &created, &ended, &kernel, &user)) return std::nullopt;
  return filetime_duration(kernel) + filetime_duration(user);
}

}  // namespace arena::platform

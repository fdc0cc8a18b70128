#include "hosting/seat_helper/seat_process.h"

#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <system_error>

namespace arena::seat {

// Ctrl-C on a terminal reaches the whole process group: the arena stops
// after the matches in progress, so their seats must play on.
void prepare_process() { std::signal(SIGINT, SIG_IGN); }

void cap_file_size(std::uint64_t bytes) {
  const rlimit limit{static_cast<rlim_t>(bytes), static_cast<rlim_t>(bytes)};
  setrlimit(RLIMIT_FSIZE, &limit);
}

std::size_t thread_count() {
  std::error_code error;
  std::size_t count = 0;
  for (std::filesystem::directory_iterator at("/proc/self/task", error), end; !error && at != end;
       at.increment(error)) {
    ++count;
  }
  return count;
}

}  // namespace arena::seat

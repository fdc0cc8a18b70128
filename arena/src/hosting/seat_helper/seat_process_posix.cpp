#include "hosting/seat_helper/seat_process.h"

#include <sys/resource.h>

#include <csignal>

namespace arena::seat {

// Ctrl-C on a terminal reaches the whole process group: the arena stops
// after the matches in progress, so their seats must play on.
void prepare_process() { std::signal(SIGINT, SIG_IGN); }

void cap_file_size(std::uint64_t bytes) {
  const rlimit limit{static_cast<rlim_t>(bytes), static_cast<rlim_t>(bytes)};
  setrlimit(RLIMIT_FSIZE, &limit);
}

}  // namespace arena::seat

#include "hosting/seat_helper/seat_process.h"

#include <sys/resource.h>

namespace arena::seat {

void prepare_process() {}

void cap_file_size(std::uint64_t bytes) {
  const rlimit limit{static_cast<rlim_t>(bytes), static_cast<rlim_t>(bytes)};
  setrlimit(RLIMIT_FSIZE, &limit);
}

}  // namespace arena::seat

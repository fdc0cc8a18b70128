#include "hosting/seat_launcher.h"

namespace arena::platform {

std::unique_ptr<ChildProcess> start_seat_process(const std::filesystem::path& helper, const std::filesystem::path&,
                                                 const ChildOutputFile& output, const SharedChannel&) {
  return std::make_unique<ChildProcess>(helper, output);
}

PipeEnd::Native seat_liveness(ChildProcess& child) { return child.native_process(); }

}  // namespace arena::platform

/*
 * On Windows, a seat's child starts from the helper alone. The second path, the shared channel and
 * the final flag go unused, and the child's native process handle is its liveness peer.
 */
#include "hosting/seat_launcher.h"

namespace arena::platform {

std::unique_ptr<ChildProcess> start_seat_process(const std::filesystem::path& helper, const std::filesystem::path&,
                                                 const ChildOutputFile& output, const SharedChannel&,
                                                 std::uint64_t memory_limit, bool) {
  return std::make_unique<ChildProcess>(helper, output, memory_limit);
}

PipeEnd::Native seat_liveness(ChildProcess& child) { return child.native_process(); }

}  // namespace arena::platform

// On Windows the arena's job object is the seat's sandbox (memory, one
// process, no UI access: child_process_windows.cpp); the helper itself adds
// nothing.
#include "hosting/seat_helper/sandbox.h"

namespace arena::seat {

std::string describe_layers(std::uint32_t layers) {
  return std::string("job object (memory limit, one active process, UI restrictions): ") +
         ((layers & kJobObject) != 0 ? "set by the arena" : "off") +
         "\nsystem call filter, namespaces, Landlock: not on Windows\n";
}

void prepare_sandbox(bool) {}

std::uint32_t enter_sandbox(const SandboxSettings& settings, std::intptr_t) {
  return settings.enabled ? std::uint32_t{kJobObject} : 0u;
}

}  // namespace arena::seat

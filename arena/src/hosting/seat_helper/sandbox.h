// What the seat helper does to its own process before the library's first
// call, so that a hostile library can do no more than play its turns and
// write its trace (see arena/README.md, "Sandbox").
#pragma once

#include <cstdint>
#include <string>

namespace arena::seat {

struct SandboxSettings {
  bool enabled = true;                                     // off: --no-sandbox
  std::uint64_t memory_limit = std::uint64_t{1024} << 20;  // bytes of address space; 0: none
};

// The layers that took effect, as a bit set.
enum SandboxLayer : std::uint32_t {
  kSyscallFilter = 1u << 0,  // seccomp, through libseccomp
  kNamespaces = 1u << 1,     // new user and network namespaces
  kLandlock = 1u << 2,       // no file access
  kMemoryLimit = 1u << 3,    // RLIMIT_AS
  kProcessLimits = 1u << 4,  // RLIMIT_NPROC 0, RLIMIT_CPU, RLIMIT_CORE 0, RLIMIT_NOFILE
  kJobObject = 1u << 5,      // Windows: the arena's job object limits
};

// Exit status of a seat ended by the sandbox (after it told the arena why).
inline constexpr int kSandboxExitStatus = 4;

// One line per layer: active or not, and why not.
std::string describe_layers(std::uint32_t layers);

// What the sandbox needs that is the same for every seat, done once by a
// process that forks sandboxed seats (the seat server) rather than by each
// seat: the system calls' names resolved for the report of a forbidden one,
// the Landlock ruleset made, the system call filter compiled (each seat
// writes its own pid in it), and, with `share_namespaces`, the new user and
// network namespaces entered by the process itself, so that its seats start
// in them (only for a server that holds its seats' library already: a file
// a seat loads itself is loaded before the namespaces, as it always was).
// enter_sandbox() then applies what was prepared and does the rest itself.
// Linux; nothing elsewhere.
void prepare_sandbox(bool share_namespaces);

// Applies the limits and, when enabled, the sandbox. A forbidden system call
// afterwards writes a kForfeit message ("sandbox: forbidden system call
// NAME") to `report_fd` and ends the process. Returns the active layers;
// throws std::runtime_error when the system call filter was asked for and
// cannot be installed.
std::uint32_t enter_sandbox(const SandboxSettings& settings, std::intptr_t report_fd);

}  // namespace arena::seat

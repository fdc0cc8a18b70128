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

// What the sandbox needs that is the same for every seat (the system calls'
// names for the report of a forbidden one), done once by a process that
// forks seats (the seat server) rather than by each seat; enter_sandbox()
// does it when it was not done.
void prepare_sandbox();

// Applies the limits and, when enabled, the sandbox. A forbidden system call
// afterwards writes a kForfeit message ("sandbox: forbidden system call
// NAME") to `report_fd` and ends the process. Returns the active layers;
// throws std::runtime_error when the system call filter was asked for and
// cannot be installed.
std::uint32_t enter_sandbox(const SandboxSettings& settings, std::intptr_t report_fd);

}  // namespace arena::seat

// A problem with the match's set-up (a library that does not load, a trace
// folder that cannot be written): the command reports it on one line and
// exits with status 2.
#pragma once

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>

namespace arena {

class SetupError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// ": <the system's reason>" from errno, which the caller cleared before the
// call that failed; nothing when that call set no reason.
inline std::string system_reason() {
  const int error = errno;
  return error != 0 ? std::string(": ") + std::strerror(error) : std::string();
}

}  // namespace arena

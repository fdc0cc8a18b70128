// A problem with the match's set-up (a library that does not load, a trace
// folder that cannot be written): the command reports it on one line and
// exits with status 2.
#pragma once

#include <stdexcept>

namespace arena {

class SetupError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace arena

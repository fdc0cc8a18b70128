// Ctrl-C (SIGINT) during a long command: the first one asks the command to
// stop after the matches in progress; a second one ends the program at once.
#pragma once

namespace arena::app {

// Catches SIGINT while it lives; the previous handling comes back after.
class InterruptCatcher {
 public:
  InterruptCatcher();
  ~InterruptCatcher();
  InterruptCatcher(const InterruptCatcher&) = delete;
  InterruptCatcher& operator=(const InterruptCatcher&) = delete;

  // True once SIGINT came; safe from any thread.
  static bool requested();
};

}  // namespace arena::app

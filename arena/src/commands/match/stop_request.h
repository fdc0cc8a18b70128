// A match stopped before its end: by the q key (the standings so far are
// printed) or by SIGINT/SIGTERM (the program then ends by that signal).
#pragma once

namespace arena::app {

struct StopRequest {
  bool requested = false;
  bool interrupted = false;  // by a signal rather than by q
};

}  // namespace arena::app

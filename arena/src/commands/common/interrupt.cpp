/*
 * A SIGINT handler sets a process-wide atomic flag that requested() reads. The constructor clears
 * the flag and installs the handler, and the destructor puts back the handling that was there
 * before.
 */
#include "commands/common/interrupt.h"

#include <atomic>
#include <csignal>

namespace arena::app {
namespace {

std::atomic<bool> interrupted{false};
static_assert(std::atomic<bool>::is_always_lock_free, "set from a signal handler");

using Handler = void (*)(int);
Handler previous = SIG_DFL;

extern "C" void on_interrupt(int) {
  interrupted.store(true);
  // The next Ctrl-C is the default one: the program ends.
  std::signal(SIGINT, SIG_DFL);
}

}  // namespace

InterruptCatcher::InterruptCatcher() {
  interrupted.store(false);
  previous = std::signal(SIGINT, on_interrupt);
  // SIG_ERR means the handler could not be installed, so the destructor then restores the default
  // handling instead.
  if (previous == SIG_ERR) previous = SIG_DFL;
}

InterruptCatcher::~InterruptCatcher() { std::signal(SIGINT, previous); }

bool InterruptCatcher::requested() { return interrupted.load(); }

}  // namespace arena::app

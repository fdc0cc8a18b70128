// Keeps a seat's process on the processor of the thread that plays it.
//
// A call to a seat is a hand-off: the arena's thread wakes the seat, then
// sleeps until it answers. Left to itself, the scheduler wakes each of the
// two on whichever processor is idle, so with a processor to spare every
// call crosses processors twice: a wake-up of an idle processor and cold
// caches each time, which can cost more than the library's turn (on a
// virtual machine, several times more). While a thread holds seats, it and
// they stay on one processor: the one the thread was on when its first seat
// started, which is an idle one if there was one, since the thread has just
// been woken by the seat's start. Its last seat gives the thread back the
// processors it had. A thread that may run on one processor only is left
// alone, and so is any placement the system refuses.
//
// Made and ended on the thread that plays the seat.
#pragma once

#include "hosting/child_process.h"

namespace arena::platform {

class SharedProcessor {
 public:
  explicit SharedProcessor(const ChildProcess& seat);
  ~SharedProcessor();
  SharedProcessor(const SharedProcessor&) = delete;
  SharedProcessor& operator=(const SharedProcessor&) = delete;

  // The processor the calling thread is held on while it holds seats, or -1.
  static int held_processor();

  // While one lives, the calling thread may run on its own processors again,
  // so that a thread it starts (a seat's watchdog) is not held with the
  // seats: a seat that hogs their processor must not delay its watchdog.
  class Released {
   public:
    Released();
    ~Released();
    Released(const Released&) = delete;
    Released& operator=(const Released&) = delete;
  };
};

}  // namespace arena::platform

// Keeps a seat's process on the processor of the thread that plays it.
//
// A call to a seat is a hand-off: the arena's thread wakes the seat, then
// sleeps until it answers. Left to itself, the scheduler wakes each of the
// two on whichever processor is idle, so with a processor to spare every
// call crosses processors twice: a wake-up of an idle processor and cold
// caches each time, which can cost more than the library's turn (on a
// virtual machine, several times more). While a thread holds seats, it and
// they stay on one processor: of those it may use, the one the fewest other
// threads of the arena hold seats on, and of those the one it runs on
// (since the seat's start has just woken it, an idle one if there was one).
// Its last seat gives the thread back the processors it had. A thread that
// may run on one processor only is left alone, and so is any placement the
// system refuses.
//
// A seat that works between its calls (a thread of its own) would take that
// processor from the arena and the other seats while they play: the seat
// tells it by the processor time it used beyond its call's wall time, and
// is let go (release_seat) to run anywhere, as it would without this.
//
// Made and ended on the thread that plays the seat.
#pragma once

#include <thread>
#include <vector>

#include "hosting/child_process.h"

namespace arena::platform {

class SharedProcessor {
 public:
  explicit SharedProcessor(const ChildProcess& seat);
  ~SharedProcessor();
  SharedProcessor(const SharedProcessor&) = delete;
  SharedProcessor& operator=(const SharedProcessor&) = delete;

  // Lets the seat's process (on Linux each of its threads) run on the
  // thread's own processors again; the thread and the other seats stay.
  void release_seat(const ChildProcess& seat) const;

  // The processor the calling thread is held on while it holds seats, or -1.
  static int held_processor();

  // While one lives, the calling thread may run on its own processors again,
  // so that a thread it starts (a seat's watchdog) is not held with the
  // seats: a seat that hogs their processor must not delay its watchdog. (On
  // Windows a new thread starts with the process's processors anyway.)
  class Released {
   public:
    Released();
    ~Released();
    Released(const Released&) = delete;
    Released& operator=(const Released&) = delete;
  };

 private:
  std::thread::id owner_ = std::this_thread::get_id();
};

// The calling thread's and its seats' processors, per platform; the
// bookkeeping above is the same for both.
namespace thread_affinity {
// Keeps the calling thread's own processors, to be given back; fills the
// processors it may use and the one it runs on. False when they cannot be
// read or held (Windows: a processor group other than 0).
bool remember_own(std::vector<int>& processors, int& current);
// The calling thread on `processor` only; false when refused.
bool hold_on(int processor);
// The calling thread on its own processors again.
void give_back_own();
// The seat's process on `processor` only (refused: it runs anywhere).
void hold_seat(const ChildProcess& seat, int processor);
// The seat's process (on Linux each of its threads) on the calling thread's
// own processors.
void free_seat(const ChildProcess& seat);
}  // namespace thread_affinity

}  // namespace arena::platform

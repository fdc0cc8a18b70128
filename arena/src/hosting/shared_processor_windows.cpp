// The thread's and the seats' processors on Windows: affinity masks within
// processor group 0 (threads in any other are left alone). A process's mask
// holds for all its threads, those to come too.
#include <windows.h>

#include <vector>

#include "hosting/shared_processor.h"

namespace arena::platform::thread_affinity {
namespace {

// The calling thread's mask, given back with its last seat: Windows tells it
// only when it is replaced.
thread_local DWORD_PTR own = 0;

constexpr int kMaskBits = static_cast<int>(sizeof(DWORD_PTR) * 8);

DWORD_PTR only(int processor) { return DWORD_PTR{1} << processor; }

HANDLE process_of(const ChildProcess& seat) { return reinterpret_cast<HANDLE>(seat.native_process()); }

}  // namespace

bool remember_own(std::vector<int>& processors, int& current) {
  DWORD_PTR process_mask = 0;
  DWORD_PTR system_mask = 0;
  PROCESSOR_NUMBER number{};
  GetCurrentProcessorNumberEx(&number);
  if (!GetProcessAffinityMask(GetCurrentProcess(), &process_mask, &system_mask) || number.Group != 0) return false;
  for (int processor = 0; processor < kMaskBits; ++processor) {
    if ((process_mask & only(processor)) != 0) processors.push_back(processor);
  }
  current = number.Number;
  return true;
}

// Holding it again after give_back_own() replaces the own mask, so that is
// read back here too.
bool hold_on(int processor) {
  const DWORD_PTR previous = SetThreadAffinityMask(GetCurrentThread(), only(processor));
  if (previous != 0) own = previous;
  return previous != 0;
}

void give_back_own() { SetThreadAffinityMask(GetCurrentThread(), own); }

void hold_seat(const ChildProcess& seat, int processor) { SetProcessAffinityMask(process_of(seat), only(processor)); }

void free_seat(const ChildProcess& seat) { SetProcessAffinityMask(process_of(seat), own); }

}  // namespace arena::platform::thread_affinity

// SharedProcessor on Windows: the thread's and the seat process's affinity
// masks, within the arena's processor group.
#include <windows.h>

#include <bit>

#include "hosting/shared_processor.h"

namespace arena::platform {
namespace {

struct ThreadPlacement {
  int seats = 0;          // SharedProcessor objects alive on this thread
  int processor = -1;     // where the thread is held, -1: not held
  DWORD_PTR allowed = 0;  // the thread's own mask, given back with its last seat
};

thread_local ThreadPlacement placement;

constexpr int kMaskBits = static_cast<int>(sizeof(DWORD_PTR) * 8);

DWORD_PTR only(int processor) { return DWORD_PTR{1} << processor; }

// Holds the calling thread on the processor it runs on; -1 when the process
// may run on one processor only anyway, or the system refuses.
int hold_thread(DWORD_PTR& allowed) {
  DWORD_PTR process_mask = 0;
  DWORD_PTR system_mask = 0;
  if (!GetProcessAffinityMask(GetCurrentProcess(), &process_mask, &system_mask) || std::popcount(process_mask) < 2)
    return -1;
  PROCESSOR_NUMBER number{};
  GetCurrentProcessorNumberEx(&number);
  const int processor = number.Number;
  if (number.Group != 0 || processor >= kMaskBits || (process_mask & only(processor)) == 0) return -1;
  allowed = SetThreadAffinityMask(GetCurrentThread(), only(processor));
  return allowed != 0 ? processor : -1;
}

}  // namespace

SharedProcessor::SharedProcessor(const ChildProcess& seat) {
  if (placement.seats++ == 0) placement.processor = hold_thread(placement.allowed);
  if (placement.processor < 0) return;
  // Refused: the seat runs anywhere.
  SetProcessAffinityMask(reinterpret_cast<HANDLE>(seat.native_process()), only(placement.processor));
}

SharedProcessor::~SharedProcessor() {
  if (--placement.seats > 0 || placement.processor < 0) return;
  SetThreadAffinityMask(GetCurrentThread(), placement.allowed);
  placement.processor = -1;
}

int SharedProcessor::held_processor() { return placement.processor; }

SharedProcessor::Released::Released() {
  if (placement.processor >= 0) SetThreadAffinityMask(GetCurrentThread(), placement.allowed);
}

SharedProcessor::Released::~Released() {
  if (placement.processor >= 0) SetThreadAffinityMask(GetCurrentThread(), only(placement.processor));
}

}  // namespace arena::platform

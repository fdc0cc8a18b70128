// SharedProcessor on Windows: the thread's and the seat process's affinity
// masks, within processor group 0 (the arena's threads are left alone in
// any other).
#include <windows.h>

#include <bit>
#include <cassert>
#include <utility>
#include <vector>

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

// Holds the calling thread on the least held of the process's processors;
// -1 when the process may run on one processor only anyway, runs in
// another group, or the system refuses.
int hold_thread(DWORD_PTR& allowed) {
  DWORD_PTR process_mask = 0;
  DWORD_PTR system_mask = 0;
  if (!GetProcessAffinityMask(GetCurrentProcess(), &process_mask, &system_mask) || std::popcount(process_mask) < 2)
    return -1;
  PROCESSOR_NUMBER number{};
  GetCurrentProcessorNumberEx(&number);
  if (number.Group != 0) return -1;
  std::vector<int> processors;
  for (int processor = 0; processor < kMaskBits; ++processor) {
    if ((process_mask & only(processor)) != 0) processors.push_back(processor);
  }
  const int processor = processor_holds::take(number.Number, processors);
  allowed = SetThreadAffinityMask(GetCurrentThread(), only(processor));
  if (allowed != 0) return processor;
  processor_holds::give_back(processor);
  return -1;
}

}  // namespace

SharedProcessor::SharedProcessor(const ChildProcess& seat) {
  if (placement.seats++ == 0) placement.processor = hold_thread(placement.allowed);
  if (placement.processor < 0) return;
  // Refused: the seat runs anywhere.
  SetProcessAffinityMask(reinterpret_cast<HANDLE>(seat.native_process()), only(placement.processor));
}

SharedProcessor::~SharedProcessor() {
  assert(owner_ == std::this_thread::get_id());
  if (owner_ != std::this_thread::get_id()) return;  // another thread's placement is not this one's to end
  if (--placement.seats > 0 || placement.processor < 0) return;
  SetThreadAffinityMask(GetCurrentThread(), placement.allowed);
  processor_holds::give_back(std::exchange(placement.processor, -1));
}

// A process's mask holds for all its threads, those to come too.
void SharedProcessor::release_seat(const ChildProcess& seat) const {
  if (placement.processor < 0) return;
  SetProcessAffinityMask(reinterpret_cast<HANDLE>(seat.native_process()), placement.allowed);
}

int SharedProcessor::held_processor() { return placement.processor; }

SharedProcessor::Released::Released() {
  if (placement.processor >= 0) SetThreadAffinityMask(GetCurrentThread(), placement.allowed);
}

SharedProcessor::Released::~Released() {
  if (placement.processor >= 0) SetThreadAffinityMask(GetCurrentThread(), only(placement.processor));
}

}  // namespace arena::platform

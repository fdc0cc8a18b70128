// The count of threads held on each processor, for both platforms.
#include <algorithm>
#include <map>
#include <mutex>

#include "hosting/shared_processor.h"

namespace arena::platform::processor_holds {
namespace {

std::mutex holds_mutex;
std::map<int, int> holds;  // processor -> threads held on it

}  // namespace

int take(int current, const std::vector<int>& allowed) {
  if (allowed.empty()) return -1;
  const std::lock_guard<std::mutex> hold(holds_mutex);
  const auto held_on = [](int processor) {
    const auto found = holds.find(processor);
    return found == holds.end() ? 0 : found->second;
  };
  int best = std::find(allowed.begin(), allowed.end(), current) != allowed.end() ? current : allowed.front();
  for (const int processor : allowed) {
    if (held_on(processor) < held_on(best)) best = processor;
  }
  ++holds[best];
  return best;
}

void give_back(int processor) {
  const std::lock_guard<std::mutex> hold(holds_mutex);
  const auto found = holds.find(processor);
  if (found != holds.end() && --found->second <= 0) holds.erase(found);
}

}  // namespace arena::platform::processor_holds

// The work queue's two messages as bytes, apart from MPI so they can be
// tested alone. A worker's report: the records it finished, how many more
// indices it wants, whether it is done (nothing left in flight after a stop)
// and the failure that stopped it, if any. Rank 0's answer: indices to play,
// or stop.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "commands/distributed/local_players.h"

namespace arena::distributed {

struct WorkerReport {
  int wanted = 0;
  bool done = false;
  std::vector<FinishedItem> records;
  std::optional<std::string> failure;
};

struct Assignment {
  bool stop = false;
  std::vector<int> indices;
};

std::vector<char> encode(const WorkerReport& report);
std::vector<char> encode(const Assignment& assignment);
// Both throw std::runtime_error for bytes that are not a whole message.
WorkerReport decode_report(const std::vector<char>& bytes);
Assignment decode_assignment(const std::vector<char>& bytes);

}  // namespace arena::distributed

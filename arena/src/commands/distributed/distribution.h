// How a command's matches are spread over MPI ranks, without MPI: the
// commands only see this hook, set by the MPI entry point (mpi_main.h) when
// the arena runs under mpirun, and empty otherwise.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "commands/distributed/local_players.h"

namespace arena::distributed {

struct DistributedRun {
  std::vector<int> indices;  // rank 0: the matches to play, in order
  int threads = 1;           // each rank's players (--jobs)
  PlayIndex play;            // a match's record, on any rank's player thread
  // Rank 0, on the calling thread, once per match, as records arrive.
  std::function<void(int index, std::string_view record)> record;
  // Rank 0, after each record: true stops every rank after its current
  // matches (their records still come).
  std::function<bool()> should_stop;
};

struct DistributedOutcome {
  bool stopped = false;
  bool interrupted = false;     // rank 0 got SIGTERM (mpirun ending the job)
  std::vector<int> lost_ranks;  // not heard from within the silence limit
  std::string failure;          // a match that threw, on whichever rank
  int ranks = 1;
  double collector_seconds = 0;  // rank 0's time spent on records
};

using Distributor = std::function<DistributedOutcome(const DistributedRun&)>;

void set_distributor(Distributor distributor, int rank);
// Empty in a one-process run.
const Distributor& distributor();
// A rank other than 0: it plays what rank 0 hands out and writes no file.
bool is_worker_rank();

}  // namespace arena::distributed

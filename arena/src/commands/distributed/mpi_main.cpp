#include "commands/distributed/mpi_main.h"

#include <cstdio>
#include <string_view>

#include "commands/distributed/distribution.h"
#include "commands/distributed/work_queue.h"
#include "commands/tournament/tournament.h"

namespace arena::distributed {
namespace {

DistributedOutcome distribute(const DistributedRun& run, int ranks) {
  WorkQueueSettings settings;
  settings.indices = run.indices;
  settings.threads = run.threads;
  Collector collector;
  collector.record = run.record;
  collector.should_stop = run.should_stop;
  const WorkQueueSummary summary = run_work_queue(settings, run.play, collector);
  DistributedOutcome outcome;
  outcome.stopped = summary.stopped;
  outcome.interrupted = summary.interrupted;
  outcome.lost_ranks = summary.lost_ranks;
  outcome.failure = summary.failure;
  outcome.ranks = ranks;
  outcome.collector_seconds = summary.collector_seconds;
  return outcome;
}

}  // namespace

int mpi_main(int argc, char** argv) {
  MpiSession session(argc, argv);
  const std::string_view command = argc > 1 ? argv[1] : "";
  if (command != "tournament") {
    if (session.rank() == 0)
      std::fprintf(stderr, "arena: error: only `arena tournament` runs over MPI ranks, not '%s'\n",
                   argc > 1 ? argv[1] : "a match");
    return 2;
  }
  // Rank 0 alone prints; the others' errors still reach standard error.
  if (session.rank() != 0 && std::freopen("/dev/null", "w", stdout) == nullptr) return 1;
  bool distributed = false;
  set_distributor(
      [&](const DistributedRun& run) {
        distributed = true;
        return distribute(run, session.size());
      },
      session.rank());
  // The command's own parser sees "arena" in place of its name.
  argv[1] = argv[0];
  const int status = app::tournament_main(argc - 1, argv + 1);
  // Rank 0 failed before handing out anything: the others would wait for it
  // until their silence limit.
  if (session.rank() == 0 && status != 0 && !distributed && session.size() > 1) session.abort_at_end(status);
  return status;
}

}  // namespace arena::distributed

/*
 * Starts an MPI session and installs a distributor that sends each DistributedRun through the work
 * queue across all ranks. It then runs tournament or compare on every rank with the subcommand
 * name removed from argv. The distributor closure counts the records passed on to the command's
 * callback and keeps the last outcome. After the command returns, rank 0 uses these to report
 * processor time per record, and any rank whose outcome lists lost ranks names them.
 */
#include "commands/distributed/mpi_main.h"

#include <cstdio>
#include <string>
#include <string_view>

#include "commands/common/command_runner.h"
#include "commands/compare/compare.h"
#include "commands/distributed/distribution.h"
#include "commands/distributed/work_queue.h"
#include "commands/tournament/tournament.h"

namespace arena::distributed {
namespace {

// Copies the run's fields into work-queue settings and a collector, then copies the summary back
// into an outcome and adds the session's rank count.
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

// True if any argument after argv[0] is -q or --quiet, wherever it appears.
bool quiet(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view a = argv[i];
    if (a == "-q" || a == "--quiet") return true;
  }
  return false;
}

}  // namespace

int mpi_main(int argc, char** argv) {
  MpiSession session(argc, argv);
  const std::string_view command = argc > 1 ? argv[1] : "";
  if (command != "tournament" && command != "compare") {
    // The error names the given command, or `match` when there is no argument or an option comes
    // first; for example, `arena -x` is reported as `arena match`.
    const std::string given = argc > 1 && argv[1][0] != '-' ? argv[1] : "match";
    // Every rank returns 2, but only rank 0 prints, so the message appears once.
    if (session.rank() == 0)
      app::print(stderr,
                 "arena: error: under an MPI launcher only `arena "
                 "tournament` and `arena compare` run, not `arena " +
                     given + "`\n");
    return 2;
  }
  // Rank 0 alone prints; the others' errors still reach standard error.
  if (session.rank() != 0 && std::freopen("/dev/null", "w", stdout) == nullptr) return 1;
  bool distributed = false;
  DistributedOutcome last;
  int records = 0;
  set_distributor(
      [&](const DistributedRun& run) {
        distributed = true;
        DistributedRun counted = run;
        // The wrapper counts each record before passing it on; the count feeds the per-record
        // timing line.
        counted.record = [&](int index, std::string_view record) {
          ++records;
          run.record(index, record);
        };
        last = distribute(counted, session.size());
        return last;
      },
      session.rank());
  // The command's own parser sees "arena" in place of its name.
  argv[1] = argv[0];
  const int status =
      command == "compare" ? app::compare_main(argc - 1, argv + 1) : app::tournament_main(argc - 1, argv + 1);
  // Rank 0 failed before handing out anything: the others would wait for it
  // until their silence limit.
  if (session.rank() == 0 && status != 0 && !distributed && session.size() > 1) session.abort_at_end(status);
  if (session.rank() == 0 && distributed && !quiet(argc, argv)) {
    char line[160];
    // Average processor time per record in microseconds: 0.002 s over 40 records prints 50.0, and
    // zero records print 0.
    std::snprintf(line, sizeof line,
                  "Ranks: %d, rank 0 spent %.1f us of processor time per "
                  "record (%d records)\n",
                  session.size(), records > 0 ? 1e6 * last.collector_seconds / records : 0.0, records);
    app::print(stdout, line);
  }
  // Written to standard error, which no rank discards.
  if (!last.lost_ranks.empty()) {
    std::string lost;
    for (const int r : last.lost_ranks) lost += " " + std::to_string(r);
    app::print(stderr, "arena: ranks given up (not heard from):" + lost + "\n");
  }
  return status;
}

}  // namespace arena::distributed

// The work queue under mpirun with a fake play function:
//   records N   every index collected once with the record its play made; a
//               slow rank (rank 2) plays fewer items than a fast one
//   stop N K    should_stop after K records stops every rank early
//   silent N    rank 2 stops itself (SIGSTOP) after two items: it is taken as
//               lost, its items go to the others; rank 0 wakes it up (SIGCONT)
//               later and the records it then sends count once
// Prints "work queue check: ok" on rank 0, or what failed (exit status 1).
#include <mpi.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "commands/distributed/work_queue.h"

namespace {

using arena::distributed::Collector;
using arena::distributed::MpiSession;
using arena::distributed::WorkQueueSettings;
using arena::distributed::WorkQueueSummary;
using namespace std::chrono_literals;

// Depends on the index only, as a match depends on its seed.
std::string content(int index) { return "item " + std::to_string(index) + " " + std::to_string(index * 7919 % 1009); }

int failed(const std::string& why) {
  std::printf("work queue check: FAILED: %s\n", why.c_str());
  std::fflush(stdout);
  return 1;
}

// What rank 0 saw against what the mode expects; empty when all is well.
std::string what_failed(const std::string& mode, int items, int stop_after, const WorkQueueSummary& summary,
                        const std::map<int, std::string>& records, std::map<int, int>& per_rank, int ranks) {
  if (!summary.failure.empty()) return summary.failure;
  for (const auto& [index, record] : records) {
    if (record.rfind(content(index) + " rank ", 0) != 0) return "index " + std::to_string(index) + ": " + record;
  }
  if (summary.records != static_cast<int>(records.size())) return "summary counts differ";
  const bool all = static_cast<int>(records.size()) == items;
  if (mode == "records") {
    if (!all) return "only " + std::to_string(records.size()) + " records";
    if (ranks >= 3 && per_rank[2] >= per_rank[1])
      return "the slow rank played " + std::to_string(per_rank[2]) + " items, the fast one " +
             std::to_string(per_rank[1]);
  } else if (mode == "stop") {
    if (!summary.stopped) return "not stopped";
    if (summary.records < stop_after || summary.records >= items)
      return std::to_string(summary.records) + " records after a stop at " + std::to_string(stop_after);
  } else if (mode == "silent") {
    if (!all) return "only " + std::to_string(records.size()) + " records";
    if (summary.duplicates == 0) return "no record came twice";
    if (!summary.lost_ranks.empty()) return "rank 2 did not join again";
  }
  return "";
}

}  // namespace

int main(int argc, char** argv) {
  MpiSession session(argc, argv);
  const std::string mode = argc > 1 ? argv[1] : "records";
  const int items = argc > 2 ? std::atoi(argv[2]) : 200;
  const int stop_after = argc > 3 ? std::atoi(argv[3]) : items / 4;
  const int rank = session.rank();

  WorkQueueSettings settings;
  for (int i = 0; i < items; ++i) settings.indices.push_back(i);
  settings.threads = rank == 0 ? 1 : 2;
  int played_here = 0;
  std::chrono::milliseconds play_time = rank == 2 ? 20ms : 2ms;
  if (mode == "stop") play_time = 10ms;
  if (mode == "silent") {
    play_time = 10ms;
    settings.heartbeat = 100ms;
    settings.silence_limit = 500ms;
  }
  const auto play = [&](int index) {
    std::this_thread::sleep_for(play_time);
    if (mode == "silent" && rank == 2 && ++played_here == 2) raise(SIGSTOP);
    return content(index) + " rank " + std::to_string(rank);
  };

  std::map<int, std::string> records;
  std::map<int, int> per_rank;
  // Every rank's process, so rank 0 can wake the one that stops itself.
  std::vector<int> pids(static_cast<std::size_t>(session.size()));
  const int pid = static_cast<int>(getpid());
  MPI_Gather(&pid, 1, MPI_INT, pids.data(), 1, MPI_INT, 0, MPI_COMM_WORLD);
  Collector collector;
  collector.record = [&](int index, std::string_view record) {
    records[index] = std::string(record);
    const std::size_t r = record.find(" rank ");
    const int from = std::atoi(std::string(record.substr(r + 6)).c_str());
    ++per_rank[from];
  };
  collector.should_stop = [&] { return mode == "stop" && static_cast<int>(records.size()) >= stop_after; };

  std::thread waker;
  if (rank == 0 && mode == "silent") {
    // Long after the silence limit, while the others still play.
    waker = std::thread([&] {
      std::this_thread::sleep_for(1000ms);
      if (pids.size() > 2) kill(static_cast<pid_t>(pids[2]), SIGCONT);
    });
  }
  const WorkQueueSummary summary = run_work_queue(settings, play, collector);
  if (waker.joinable()) waker.join();
  if (rank != 0) return summary.failure.empty() ? 0 : failed("rank " + std::to_string(rank) + ": " + summary.failure);

  const std::string why = what_failed(mode, items, stop_after, summary, records, per_rank, session.size());
  if (!why.empty()) return failed(why);
  std::printf("work queue check: ok (%d records, %d duplicates, ranks:", summary.records, summary.duplicates);
  for (const auto& [r, n] : per_rank) std::printf(" %d:%d", r, n);
  std::printf(")\n");
  return 0;
}

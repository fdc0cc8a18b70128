// A run of numbered items over the ranks of MPI_COMM_WORLD. Rank 0 hands out
// indices in small batches as ranks ask for them (a slow rank simply asks
// less often), gathers each item's record once, and stops every rank when
// asked to; every rank, rank 0 included, plays its items on its own threads.
//
// Failures: MPI errors are returned, not fatal, and every wait is bounded. A
// rank not heard from for `silence_limit` is taken as lost and its items go
// to the others; should it report again, it is served again. A record that
// reaches rank 0 twice is collected once.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "commands/distributed/local_players.h"

namespace arena::distributed {

struct WorkQueueSettings {
  std::vector<int> indices;  // rank 0: the items to hand out, in this order
  int threads = 1;           // this rank's players (0: rank 0 only hands out)
  int batch = 2;             // items a rank holds beyond one per thread
  // When items are short, a rank holds what it plays in a few of its round
  // trips to rank 0, and in this time at most (and 1000 items at most), so
  // waiting for rank 0 does not idle its threads.
  std::chrono::milliseconds lead{250};
  // A rank reports at least this often, even with nothing finished.
  std::chrono::milliseconds heartbeat{500};
  std::chrono::milliseconds silence_limit{30000};
};

// Rank 0's side, called on its main thread.
struct Collector {
  // Once per index, in the order the records arrive.
  std::function<void(int index, std::string_view record)> record;
  // Checked after each record: true stops every rank after the items it is
  // playing (their records are still collected).
  std::function<bool()> should_stop;
};

struct WorkQueueSummary {
  int records = 0;              // distinct indices collected
  int duplicates = 0;           // records that came again and were dropped
  bool stopped = false;         // should_stop said so
  bool interrupted = false;     // SIGTERM on rank 0
  std::vector<int> lost_ranks;  // given up and not heard from again
  std::string failure;          // the first item that threw, on any rank
  long long messages = 0;       // reports received
  // Processor time of rank 0's main thread on records: receiving, decoding,
  // collecting (the callbacks included), answering.
  double collector_seconds = 0;
};

// MPI_Init_thread (funneled: only the main thread calls MPI) with errors
// returned on MPI_COMM_WORLD; MPI_Finalize when it goes, unless a work queue
// lost a rank or abort_at_end was called: then MPI_Abort (status 1 for a lost
// rank) ends the ranks that may still hang.
class MpiSession {
 public:
  MpiSession(int& argc, char**& argv);
  ~MpiSession();
  MpiSession(const MpiSession&) = delete;
  MpiSession& operator=(const MpiSession&) = delete;
  int rank() const { return rank_; }
  int size() const { return size_; }
  void abort_at_end(int status) { abort_status_ = status; }

 private:
  int rank_ = 0;
  int size_ = 1;
  int abort_status_ = -1;
};

// Called by every rank. Rank 0 gets the summary; the others an empty one,
// once rank 0 has told them to stop (or was not heard from for the silence
// limit: then `failure` says so).
WorkQueueSummary run_work_queue(const WorkQueueSettings& settings, const PlayIndex& play, const Collector& collector);

}  // namespace arena::distributed

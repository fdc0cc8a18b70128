#include "commands/distributed/work_queue.h"

#include <mpi.h>

#include <algorithm>
#include <csignal>
#include <ctime>
#include <deque>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <thread>
#include <unordered_set>

#include "commands/distributed/work_messages.h"

namespace arena::distributed {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int kReportTag = 1;
constexpr int kAssignmentTag = 2;

// How long an idle loop sleeps between looks at MPI: short against a match,
// long enough that a waiting rank leaves the cores to the players (MPI's own
// blocking calls would spin).
constexpr std::chrono::microseconds kIdlePoll{500};
constexpr std::chrono::milliseconds kLongestPollStep{20};
// A rank holds what it plays in this many round trips to rank 0, and in
// 5 ms at least.
constexpr double kRoundTripsAhead = 8;
constexpr double kLeastLeadSeconds = 0.005;

volatile std::sig_atomic_t interrupt_signal = 0;

// Set when rank 0 ended a queue without hearing the end from every rank: the
// session then aborts, as MPI_Finalize would wait for them.
bool ranks_lost = false;
extern "C" void note_interrupt(int signal) { interrupt_signal = signal; }

// Rank 0 catches SIGTERM (what mpirun sends every rank when one dies, or
// when it is interrupted) while it collects, so it can end with the records
// it has. SIGINT is left to the command (stop after the current matches).
class TerminationCatcher {
 public:
  TerminationCatcher() {
    interrupt_signal = 0;
    previous_ = std::signal(SIGTERM, note_interrupt);
  }
  ~TerminationCatcher() { std::signal(SIGTERM, previous_); }
  TerminationCatcher(const TerminationCatcher&) = delete;
  TerminationCatcher& operator=(const TerminationCatcher&) = delete;
  bool caught() const { return interrupt_signal != 0; }

 private:
  void (*previous_)(int) = nullptr;
};

// The calling thread's processor time: what rank 0's work costs, without
// the time other processes of a busy machine took from it.
double thread_seconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + 1e-9 * static_cast<double>(now.tv_nsec);
}

std::string mpi_error_text(int code) {
  char text[MPI_MAX_ERROR_STRING];
  int length = 0;
  if (MPI_Error_string(code, text, &length) != MPI_SUCCESS) return "MPI error " + std::to_string(code);
  return std::string(text, static_cast<std::size_t>(length));
}

void check(int code, const char* what) {
  if (code != MPI_SUCCESS) throw std::runtime_error(std::string(what) + ": " + mpi_error_text(code));
}

int send_bytes(const std::vector<char>& bytes, int to, int tag) {
  return MPI_Send(bytes.data(), static_cast<int>(bytes.size()), MPI_BYTE, to, tag, MPI_COMM_WORLD);
}

// --- rank 0 -----------------------------------------------------------------

struct RemoteRank {
  std::set<int> outstanding;
  Clock::time_point last_heard;
  bool done = false;
  bool lost = false;
};

class Dispatcher {
 public:
  Dispatcher(const WorkQueueSettings& settings, const PlayIndex& play, const Collector& collector, int ranks)
      : settings_(settings),
        collector_(collector),
        pending_(settings.indices.begin(), settings.indices.end()),
        local_(settings.threads, play) {
    const Clock::time_point now = Clock::now();
    for (int r = 1; r < ranks; ++r) remotes_[r].last_heard = now;
  }

  WorkQueueSummary run() {
    const TerminationCatcher interrupt;
    for (;;) {
      bool busy = take_local();
      if (interrupt.caught() && !summary_.interrupted) {
        summary_.interrupted = true;
        begin_stop();
      }
      if (!stopping_) top_up_local();
      busy = receive_reports() || busy;
      notice_silence();
      if (!stopping_ && pending_.empty() && local_.in_flight() == 0 && nothing_outstanding()) begin_stop();
      if (stopping_ && local_.in_flight() == 0 && (summary_.interrupted || remotes_finished())) break;
      if (!busy) local_.wait(kIdlePoll);
    }
    take_local();
    if (!summary_.lost_ranks.empty()) ranks_lost = true;
    return summary_;
  }

 private:
  void begin_stop() {
    stopping_ = true;
    local_.drop_queued();
  }

  bool nothing_outstanding() const {
    return std::all_of(remotes_.begin(), remotes_.end(), [](const auto& r) { return r.second.outstanding.empty(); });
  }

  bool remotes_finished() const {
    return std::all_of(remotes_.begin(), remotes_.end(), [](const auto& r) { return r.second.done || r.second.lost; });
  }

  void collect(FinishedItem& item) {
    if (!collected_.insert(item.index).second) {
      ++summary_.duplicates;
      return;
    }
    ++summary_.records;
    if (collector_.record) collector_.record(item.index, item.record);
    if (!stopping_ && collector_.should_stop && collector_.should_stop()) {
      summary_.stopped = true;
      begin_stop();
    }
  }

  void fail(std::string failure) {
    if (summary_.failure.empty()) summary_.failure = std::move(failure);
    begin_stop();
  }

  bool take_local() {
    std::vector<FinishedItem> finished = local_.take_finished();
    const double begin = thread_seconds();
    for (FinishedItem& item : finished) collect(item);
    if (!finished.empty()) summary_.collector_seconds += thread_seconds() - begin;
    if (std::optional<std::string> failure = local_.take_failure()) fail(std::move(*failure));
    return !finished.empty();
  }

  void top_up_local() {
    const int wanted = local_.threads() + settings_.batch - local_.in_flight();
    if (local_.threads() > 0 && wanted > 0) local_.add(hand_out(wanted));
  }

  std::vector<int> hand_out(int wanted) {
    std::vector<int> given;
    while (wanted-- > 0 && !pending_.empty()) {
      given.push_back(pending_.front());
      pending_.pop_front();
    }
    return given;
  }

  bool receive_reports() {
    bool any = false;
    for (;;) {
      int arrived = 0;
      MPI_Status status;
      if (MPI_Iprobe(MPI_ANY_SOURCE, kReportTag, MPI_COMM_WORLD, &arrived, &status) != MPI_SUCCESS || !arrived) break;
      const double begin = thread_seconds();
      handle_report(status);
      summary_.collector_seconds += thread_seconds() - begin;
      any = true;
    }
    return any;
  }

  void handle_report(const MPI_Status& probed) {
    const int from = probed.MPI_SOURCE;
    int size = 0;
    MPI_Get_count(&probed, MPI_BYTE, &size);
    std::vector<char> bytes(static_cast<std::size_t>(std::max(size, 0)));
    MPI_Status status;
    if (MPI_Recv(bytes.data(), size, MPI_BYTE, from, kReportTag, MPI_COMM_WORLD, &status) != MPI_SUCCESS) {
      lose(from);
      return;
    }
    ++summary_.messages;
    RemoteRank& remote = remotes_[from];
    remote.last_heard = Clock::now();
    if (remote.lost && !remote.done) {
      // Only slow after all (a stopped process, a network hiccup): it joins
      // again, and the records of the items it lost count once.
      remote.lost = false;
      std::erase(summary_.lost_ranks, from);
    }
    WorkerReport report;
    try {
      report = decode_report(bytes);
    } catch (const std::exception& e) {
      fail("rank " + std::to_string(from) + " sent " + e.what());
      lose(from);
      return;
    }
    for (FinishedItem& item : report.records) {
      remote.outstanding.erase(item.index);
      collect(item);
    }
    if (report.failure) fail("rank " + std::to_string(from) + ": " + *report.failure);
    if (report.done) {
      remote.done = true;
      requeue(remote);
      return;
    }
    Assignment answer;
    answer.stop = stopping_;
    if (!stopping_) answer.indices = hand_out(report.wanted);
    remote.outstanding.insert(answer.indices.begin(), answer.indices.end());
    if (send_bytes(encode(answer), from, kAssignmentTag) != MPI_SUCCESS) lose(from);
  }

  // Items a rank held but will not play go back to the front of the queue.
  void requeue(RemoteRank& remote) {
    for (auto it = remote.outstanding.rbegin(); it != remote.outstanding.rend(); ++it) {
      if (!collected_.contains(*it)) pending_.push_front(*it);
    }
    remote.outstanding.clear();
  }

  void lose(int rank) {
    RemoteRank& remote = remotes_[rank];
    if (remote.lost) return;
    remote.lost = true;
    summary_.lost_ranks.push_back(rank);
    requeue(remote);
  }

  void notice_silence() {
    const Clock::time_point now = Clock::now();
    for (auto& [rank, remote] : remotes_) {
      if (!remote.done && !remote.lost && now - remote.last_heard > settings_.silence_limit) lose(rank);
    }
  }

  const WorkQueueSettings& settings_;
  const Collector& collector_;
  std::deque<int> pending_;
  std::map<int, RemoteRank> remotes_;
  std::unordered_set<int> collected_;
  bool stopping_ = false;
  WorkQueueSummary summary_;
  LocalPlayers local_;  // last: its threads stop before the rest goes
};

// --- ranks 1 and up
// -----------------------------------------------------------

class Worker {
 public:
  Worker(const WorkQueueSettings& settings, const PlayIndex& play)
      : settings_(settings), local_(settings.threads, play) {}

  WorkQueueSummary run() {
    bool first = true;
    Clock::time_point last_sent = Clock::now();
    for (;;) {
      WorkerReport report;
      report.records = local_.take_finished();
      if (std::optional<std::string> failure = local_.take_failure()) {
        report.failure = std::move(failure);
        stop();
      }
      report.done = stopping_ && local_.in_flight() == 0;
      played_ += static_cast<long long>(report.records.size());
      report.wanted = stopping_ ? 0 : std::max(0, holding() - local_.in_flight());
      // An idle rank asks again soon: the others' lost items, or the stop
      // at the end of the run, come only as answers.
      const auto since_sent = Clock::now() - last_sent;
      const bool idle = !stopping_ && local_.in_flight() == 0;
      const bool due = first || !report.records.empty() || report.failure || report.done ||
                       since_sent >= settings_.heartbeat || (idle && since_sent >= settings_.heartbeat / 10);
      if (!due) {
        local_.wait(std::chrono::duration_cast<std::chrono::microseconds>(settings_.heartbeat) / (idle ? 20 : 4));
        continue;
      }
      first = false;
      last_sent = Clock::now();
      if (report.done) {
        check(send_bytes(encode(report), 0, kReportTag), "sending the last report");
        return summary_;
      }
      const Clock::time_point asked = Clock::now();
      std::optional<Assignment> answer = exchange(report);
      note_round_trip(Clock::now() - asked);
      if (!answer) {
        summary_.failure = "rank 0 did not answer within the silence limit";
        stop();
        return summary_;
      }
      if (answer->stop)
        stop();
      else
        local_.add(answer->indices);
    }
  }

 private:
  void stop() {
    stopping_ = true;
    local_.drop_queued();
  }

  // Items to hold: one per thread and the batch, or, when items are short,
  // as many as this rank plays in a few of its round trips to rank 0 (at
  // most settings.lead), so waiting for an answer does not leave its threads
  // idle. Holding no more than that keeps what every rank plays past a
  // sequential test's decision small. A slow rank holds few.
  int holding() const {
    const int least = local_.threads() + settings_.batch;
    const double seconds = std::chrono::duration<double>(Clock::now() - started_).count();
    if (played_ < 2LL * least || seconds <= 0) return least;
    const double rate = static_cast<double>(played_) / seconds;
    const double lead = std::min(std::chrono::duration<double>(settings_.lead).count(),
                                 std::max(kLeastLeadSeconds, kRoundTripsAhead * round_trip_seconds_));
    return static_cast<int>(std::clamp(rate * lead, static_cast<double>(least), 1000.0));
  }

  // A moving average of the time from a report to rank 0's answer.
  void note_round_trip(Clock::duration took) {
    const double seconds = std::chrono::duration<double>(took).count();
    round_trip_seconds_ = round_trip_seconds_ == 0 ? seconds : 0.8 * round_trip_seconds_ + 0.2 * seconds;
  }

  // The report, then rank 0's answer, waited for at most the silence limit.
  // The receive is posted first, so the answer never waits for it.
  std::optional<Assignment> exchange(const WorkerReport& report) {
    // Answers are a few indices; the size bound is checked by MPI.
    std::vector<char> answer(4096 + 4 * static_cast<std::size_t>(std::max(report.wanted, 0)));
    MPI_Request request;
    check(MPI_Irecv(answer.data(), static_cast<int>(answer.size()), MPI_BYTE, 0, kAssignmentTag, MPI_COMM_WORLD,
                    &request),
          "waiting for work");
    check(send_bytes(encode(report), 0, kReportTag), "sending a report");
    // Only time spent waiting counts: a process that was stopped (SIGSTOP, a
    // suspended machine) must not find its deadline long past on waking
    // before MPI had a chance to deliver the answer.
    Clock::duration waited{};
    Clock::time_point last = Clock::now();
    for (;;) {
      int arrived = 0;
      MPI_Status status;
      check(MPI_Test(&request, &arrived, &status), "waiting for work");
      if (arrived) {
        int size = 0;
        MPI_Get_count(&status, MPI_BYTE, &size);
        answer.resize(static_cast<std::size_t>(size));
        return decode_assignment(answer);
      }
      const Clock::time_point now = Clock::now();
      waited += std::min<Clock::duration>(now - last, kLongestPollStep);
      last = now;
      if (waited > settings_.silence_limit) {
        MPI_Cancel(&request);
        MPI_Request_free(&request);
        return std::nullopt;
      }
      std::this_thread::sleep_for(kIdlePoll / 5);
    }
  }

  const WorkQueueSettings& settings_;
  bool stopping_ = false;
  const Clock::time_point started_ = Clock::now();
  long long played_ = 0;
  double round_trip_seconds_ = 0;
  WorkQueueSummary summary_;
  LocalPlayers local_;
};

}  // namespace

MpiSession::MpiSession(int& argc, char**& argv) {
  int provided = 0;
  check(MPI_Init_thread(&argc, &argv, MPI_THREAD_FUNNELED, &provided), "starting MPI");
  MPI_Comm_set_errhandler(MPI_COMM_WORLD, MPI_ERRORS_RETURN);
  MPI_Comm_rank(MPI_COMM_WORLD, &rank_);
  MPI_Comm_size(MPI_COMM_WORLD, &size_);
}

MpiSession::~MpiSession() {
  if (abort_status_ >= 0 || ranks_lost) MPI_Abort(MPI_COMM_WORLD, abort_status_ >= 0 ? abort_status_ : 1);
  MPI_Finalize();
}

WorkQueueSummary run_work_queue(const WorkQueueSettings& settings, const PlayIndex& play, const Collector& collector) {
  int rank = 0;
  int size = 1;
  MPI_Comm_rank(MPI_COMM_WORLD, &rank);
  MPI_Comm_size(MPI_COMM_WORLD, &size);
  // Someone has to play: every rank but a dispatching rank 0 among others.
  if (settings.threads < (rank == 0 && size > 1 ? 0 : 1)) throw std::invalid_argument("work queue: no player thread");
  if (rank == 0) {
    Dispatcher dispatcher(settings, play, collector, size);
    return dispatcher.run();
  }
  Worker worker(settings, play);
  return worker.run();
}

}  // namespace arena::distributed

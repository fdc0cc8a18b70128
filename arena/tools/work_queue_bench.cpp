// Rank 0's ceiling: the work queue under mpirun with a play function that
// costs nothing but making a record of the given size, so the run goes as
// fast as rank 0 can hand out and gather. Rank 0 parses each record as JSON
// and appends it to a file, as a tournament does.
//   mpirun -n 4 arena_work_queue_bench [items] [record bytes] [threads per
//   rank] [file]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "commands/distributed/work_queue.h"

int main(int argc, char** argv) {
  using namespace arena::distributed;
  MpiSession session(argc, argv);
  const int items = argc > 1 ? std::atoi(argv[1]) : 20000;
  const int record_bytes = argc > 2 ? std::atoi(argv[2]) : 1200;
  const int threads = argc > 3 ? std::atoi(argv[3]) : 1;
  const std::string file = argc > 4 ? argv[4] : "/dev/null";

  WorkQueueSettings settings;
  for (int i = 0; i < items; ++i) settings.indices.push_back(i);
  // Rank 0 only hands out and gathers when there are others to play.
  settings.threads = session.size() > 1 && session.rank() == 0 ? 0 : threads;
  settings.batch = 8;
  const std::string filler(static_cast<std::size_t>(std::max(record_bytes - 40, 0)), 'x');
  const auto play = [&](int index) {
    return "{\"index\":" + std::to_string(index) + ",\"filler\":\"" + filler + "\"}";
  };
  std::ofstream out(file, std::ios::binary);
  long long parsed_bytes = 0;
  Collector collector;
  collector.record = [&](int, std::string_view record) {
    const nlohmann::json line = nlohmann::json::parse(record);
    parsed_bytes += static_cast<long long>(line["filler"].get_ref<const std::string&>().size());
    out << record << '\n';
    out.flush();
  };
  const auto begin = std::chrono::steady_clock::now();
  const WorkQueueSummary summary = run_work_queue(settings, play, collector);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
  if (session.rank() == 0) {
    std::printf(
        "ranks %d  items %d  record bytes %d  %.2f s  %.0f records/s  "
        "rank 0 spent %.1f us of processor time per record, "
        "%.2f records per report\n",
        session.size(), summary.records, record_bytes, seconds, summary.records / seconds,
        1e6 * summary.collector_seconds / std::max(summary.records, 1),
        static_cast<double>(summary.records) / static_cast<double>(std::max(summary.messages, 1LL)));
  }
  return summary.records == items || session.rank() != 0 ? 0 : 1;
}
